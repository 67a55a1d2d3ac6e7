#pragma once

#include "platform/cloud/auth.h"
#include "platform/remote/remote_connection.h"

namespace platform {

// Accounts kept by the competition server. The signed-in account is restored from the device's
// saved session at once, and checked with the server in the background: a session the server no
// longer accepts (expired, or from a copied file it never issued) signs the device out.
class RemoteAuth final : public Auth {
 public:
  RemoteAuth(RemoteConnection& connection, base::Log& log);

  void createAccount(std::string email, std::string password, AuthCallback done) override;
  void signIn(std::string email, std::string password, AuthCallback done) override;
  void setDisplayName(std::string displayName, AuthCallback done) override;
  void requestPasswordReset(std::string email, AuthCallback done) override;
  void resetPassword(std::string email, std::string code, std::string newPassword,
                     AuthCallback done) override;
  // Asks the server to end the session; the device forgets it once answered, reached or not.
  void signOut(AuthCallback done) override;
  std::optional<Account> currentAccount() const override { return connection_.account(); }
  std::optional<std::string> sessionToken() const override { return connection_.sessionToken(); }

 private:
  // Sends `body` (which holds a password: it is wiped here) and signs in the account answered.
  void openSession(const char* path, wire::Json body, AuthCallback done);

  RemoteConnection& connection_;
  base::Log& log_;
};

}  // namespace platform
