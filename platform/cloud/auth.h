#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

struct Account {
  std::string id;
  std::string email;
  std::string displayName;  // empty until set

  bool operator==(const Account&) const = default;
};

// The authentication service's error numbers; the app maps them to its messages.
enum class AuthErrorCode : int {
  Failure = 1,  // anything without a code of its own: the service is down, no one is signed in
  EmailAlreadyInUse = 8,
  InvalidEmail = 11,
  WrongPassword = 12,
  UserNotFound = 14,
  TooManyAttempts = 17,   // the competition server refuses sign-ins for a while
  WeakPassword = 23,      // fewer than 6 characters
  ExpiredResetCode = 26,  // the one-time code for a new password is past its time
  InvalidResetCode = 27,  // the code is wrong, or none was asked for
  ResetTriesUsedUp = 28,  // the code had its tries: a new one must be asked for
  ResetUnavailable = 29,  // the service cannot send codes (no mail relay is set up)
  MissingEmail = 37,
  MissingPassword = 38,
  AccountBanned = 90,  // the operator has banned the account: no sign-in, no write
};

struct AuthError {
  AuthErrorCode code = AuthErrorCode::Failure;
  std::string message;

  int number() const { return static_cast<int>(code); }
};

struct AuthResult {
  std::optional<Account> account;  // on success: the account concerned
  std::optional<AuthError> error;

  bool ok() const { return !error; }
};

using AuthCallback = std::function<void(const AuthResult&)>;

// E-mail-and-password accounts. As with the document store, every answer is posted to the main
// queue the service was given, in request order; the current account changes when the answer that
// changes it is delivered, just before its callback runs.
class Auth {
 public:
  virtual ~Auth() = default;

  // Creates the account and signs it in.
  virtual void createAccount(std::string email, std::string password, AuthCallback done) = 0;
  virtual void signIn(std::string email, std::string password, AuthCallback done) = 0;
  // Renames the signed-in account; fails with Failure when no one is signed in.
  virtual void setDisplayName(std::string displayName, AuthCallback done) = 0;
  // Asks for a one-time code for a new password, sent to the address. The answer is the same
  // whether or not the address has an account (no account is named in it).
  virtual void requestPasswordReset(std::string email, AuthCallback done) = 0;
  // Sets a new password with the code the address was sent, and signs the account in. Every other
  // session of the account ends.
  virtual void resetPassword(std::string email, std::string code, std::string newPassword,
                             AuthCallback done) = 0;
  // Ends the session on the service and forgets it on the device; once answered no one is signed
  // in, even when the service could not be told (the device keeps no secret it could use).
  virtual void signOut(AuthCallback done) = 0;
  // The signed-in account, kept across runs of the app on this device.
  virtual std::optional<Account> currentAccount() const = 0;
  // The secret of the signed-in account's session, which requests to the store carry so the store
  // can tell who makes them; nothing while signed out. Never logged or shown.
  virtual std::optional<std::string> sessionToken() const = 0;
  // True when no one is signed in and the sign-in saved on this device is known to be gone (none
  // was saved, or the cloud refused it); false while the cloud could not be asked, so a device is
  // never signed out because its cloud was out of reach for a while.
  virtual bool savedSignInRefused() const { return !currentAccount(); }
};

}  // namespace platform
