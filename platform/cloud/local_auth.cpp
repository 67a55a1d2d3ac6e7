/*
 * Answers account requests from a local SQLite store. The public calls hand work to a worker,
 * which checks input, hashes passwords and uses the tables, then returns a closure for the main
 * queue that updates the shared sign-in state where needed and calls the callback. Sign-up,
 * sign-in and password reset share signInAfter, which starts a session once their own step has
 * succeeded. The constructor restores the saved session before any request can be queued.
 */
#include "platform/cloud/local_auth.h"

#include <fmt/format.h>
#include <sodium.h>

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/credential_checks.h"

namespace platform {

namespace {

AuthResult failure(std::string message) {
  return {std::nullopt, AuthError{AuthErrorCode::Failure, std::move(message)}};
}

Account publicPart(const StoredAccount& stored) {
  return {stored.id, stored.email, stored.displayName};
}

}  // namespace

LocalAuth::LocalAuth(LocalAuthOptions options, base::MainQueue& mainQueue, base::Log& log,
                     std::shared_ptr<Mailer> mailer)
    : options_(std::move(options)),
      log_(log),
      mailer_(std::move(mailer)),
      session_(options_.deviceFolder),
      hashingReady_(initialisePasswordHashing()),
      database_(openCloudDatabase(options_.cloudFolder)),
      accounts_(*database_),
      sessions_(*database_),
      resetCodes_(*database_),
      worker_(mainQueue, options_.latency) {
  // Construction goes through even when the store or the hashing library is unusable. The
  // operations that need them check again and answer with a failure of their own.
  if (database_->damageReport()) log_.error("Cloud store " + *database_->damageReport());
  if (!database_->ok()) log_.error(fmt::format("accounts unavailable: {}", database_->error()));
  if (!hashingReady_) log_.error("accounts unavailable: the password hashing library failed to start");
  // Swept after the restore, so an expired saved sign-in is told apart from an unknown one.
  restoreSession();
  sweep();
}

void LocalAuth::sweep() {
  if (!database_->ok()) return;
  const auto now = timestampNow();
  std::size_t sessions = 0;
  std::size_t codes = 0;
  auto error = sessions_.deleteExpired(now, sessions);
  if (!error) error = resetCodes_.deleteExpired(now, codes);
  if (error) log_.warning(fmt::format("expired sessions were not swept: {}", *error));
}

// Ends in one of three ways: the account is signed in, the saved session is refused and its file
// cleared, or it could not be checked and the file stays. An error must not be treated as a
// refusal, or one start with an unreadable store would sign the device out for good.
void LocalAuth::restoreSession() {
  const auto token = session_.load();
  if (!token) return;
  const auto unchecked = [this](const std::string& why) {
    savedSignInUnchecked_ = true;
    log_.error(
        fmt::format("cannot restore the signed-in account: {}; the device stays signed in and is "
                    "checked again at the next start",
                    why));
  };
  if (!database_->ok()) return unchecked("the cloud store is unavailable");
  if (!hashingReady_) return unchecked("the password hashing library failed to start");
  // The last argument asks for renewal, so a start counts as a use of the session.
  const auto verified = sessions_.verify(*token, timestampNow(), true);
  if (verified.error) return unchecked(*verified.error);
  if (verified.refusal) {
    log_.warning(fmt::format("the saved sign-in cannot be restored ({}); signed out", *verified.refusal));
    session_.clear();
    return;
  }
  const auto lookup = accounts_.findById(*verified.accountId);
  if (lookup.error) return unchecked(*lookup.error);
  if (!lookup.account) {
    log_.warning("the saved sign-in refers to an account that no longer exists; signed out");
    session_.clear();
    return;
  }
  std::lock_guard lock(signedIn_->mutex);
  signedIn_->account = publicPart(*lookup.account);
  signedIn_->token = token;
}

std::optional<Account> LocalAuth::currentAccount() const {
  std::lock_guard lock(signedIn_->mutex);
  return signedIn_->account;
}

// True whenever no account is signed in, also when nothing was saved, unless the saved session
// could not be checked. That flag is set only while constructing, so reading it needs no lock.
bool LocalAuth::savedSignInRefused() const {
  return !savedSignInUnchecked_ && !currentAccount();
}

std::optional<std::string> LocalAuth::sessionToken() const {
  std::lock_guard lock(signedIn_->mutex);
  return signedIn_->token;
}

void LocalAuth::createAccount(std::string email, std::string password, AuthCallback done) {
  signInAfter(
      [this, email = std::move(email), password = std::move(password)]() mutable {
        auto result = create(email, password);
        // The closure is mutable so that it can overwrite its own copy of the password once create
        // has finished with it. sodium_memzero is used because a compiler may drop an ordinary
        // memset on memory that is not read again.
        sodium_memzero(password.data(), password.size());
        return result;
      },
      std::move(done));
}

void LocalAuth::signIn(std::string email, std::string password, AuthCallback done) {
  signInAfter(
      [this, email = std::move(email), password = std::move(password)]() mutable {
        auto result = authenticate(email, password);
        sodium_memzero(password.data(), password.size());
        return result;
      },
      std::move(done));
}

// The order matters: setNewPassword revokes the account's sessions and commits before signInAfter
// starts the new one. The other way round, the reset would end the session it had just opened.
void LocalAuth::resetPassword(std::string email, std::string code, std::string newPassword,
                              AuthCallback done) {
  signInAfter(
      [this, email = std::move(email), code = std::move(code), password = std::move(newPassword)]() mutable {
        auto result = setNewPassword(email, code, password);
        sodium_memzero(password.data(), password.size());
        return result;
      },
      std::move(done));
}

void LocalAuth::signInAfter(std::function<AuthResult()> operation, AuthCallback done) {
  worker_.submit([this, operation = std::move(operation), done = std::move(done)]() -> std::function<void()> {
    auto result = operation();
    auto token = startSession(result);
    // Without a stored session, later cloud requests would carry no valid token, so the whole
    // sign-in counts as failed. What the operation committed stays: a new account exists and can
    // be signed in to later.
    if (result.ok() && !token) result = failure("cannot start a session");
    return
        [signedIn = signedIn_, result = std::move(result), token = std::move(token), done = std::move(done)] {
          // The inner scope releases the lock before the callback runs. The callback may call
          // currentAccount or sessionToken, which lock the same non-recursive mutex and would
          // deadlock otherwise.
          if (result.ok()) {
            std::lock_guard lock(signedIn->mutex);
            signedIn->account = result.account;
            signedIn->token = token;
          }
          if (done) done(result);
        };
  });
}

void LocalAuth::requestPasswordReset(std::string email, AuthCallback done) {
  worker_.submit([this, email = std::move(email), done = std::move(done)]() -> std::function<void()> {
    auto result = sendResetCode(email);
    return [result = std::move(result), done = std::move(done)] {
      if (done) done(result);
    };
  });
}

void LocalAuth::signOut(AuthCallback done) {
  // Taken when the call is made, not when the worker gets to it, so the request ends the session
  // the caller saw. It is empty when nobody is signed in, and then nothing is revoked.
  const auto token = sessionToken();
  worker_.submit([this, token, done = std::move(done)]() -> std::function<void()> {
    AuthResult result;
    if (token) {
      if (auto error = sessions_.revoke(sessionTokenHash(*token))) {
        log_.warning(fmt::format("signed out on this device; the session ends by itself: {}", *error));
        result = failure(*error);
      }
    }
    // Runs whether or not the revocation worked; a failed one reaches the caller through the
    // result.
    session_.clear();
    return [signedIn = signedIn_, token, result = std::move(result), done = std::move(done)] {
      {
        std::lock_guard lock(signedIn->mutex);
        // A sign-in answered meanwhile started a session of its own, which stays.
        if (signedIn->token == token) {
          signedIn->account.reset();
          signedIn->token.reset();
        }
      }
      if (done) done(result);
    };
  });
}

AuthResult LocalAuth::sendResetCode(const std::string& email) {
  if (email.empty()) return {std::nullopt, AuthError{AuthErrorCode::MissingEmail, "no e-mail address given"}};
  if (!isEmailAddress(email))
    return {std::nullopt, AuthError{AuthErrorCode::InvalidEmail, "the e-mail address is not valid"}};
  if (!mailer_)
    return {std::nullopt, AuthError{AuthErrorCode::ResetUnavailable, "no mail is set up for reset codes"}};
  if (!database_->ok()) return failure(fmt::format("accounts unavailable: {}", database_->error()));
  const auto lookup = accounts_.findByEmail(email);
  if (lookup.error) return failure(*lookup.error);
  // An address without an account gets a code too, one that is never sent: every address then
  // answers alike, to the request and to the tries.
  const auto code = newResetCode();
  // The table gets the hash, under the same emailKey that setNewPassword looks up. Storing comes
  // before sending, so a mailed code already has its entry when it arrives.
  if (auto error = resetCodes_.put(emailKey(email), resetCodeHash(code), timestampNow() + kResetCodeLifetime))
    return failure(*error);
  if (!lookup.account) return {};
  // The mail goes to the address stored with the account rather than to the one typed in the
  // request.
  if (auto error = mailer_->send(passwordResetMail(lookup.account->email, code)))
    return failure(fmt::format("the code could not be sent: {}", *error));
  return {};
}

AuthResult LocalAuth::setNewPassword(const std::string& email, const std::string& code,
                                     const std::string& password) {
  if (auto error = checkNewAccountCredentials(email, password)) return {std::nullopt, std::move(error)};
  if (!database_->ok()) return failure(fmt::format("accounts unavailable: {}", database_->error()));
  if (!hashingReady_) return failure("accounts unavailable: the password hashing library failed to start");
  const auto key = emailKey(email);
  // The try is taken before the code is compared and outside the transaction further down, so a
  // failure there does not give it back. takeTry also hands over what refuseResetCode compares the
  // code with.
  const auto taken = resetCodes_.takeTry(key);
  if (taken.error) return failure(*taken.error);
  if (auto refusal = refuseResetCode(taken.taken, code, timestampNow())) return {std::nullopt, refusal};

  const auto hash = hashPassword(password, options_.hashCost);
  if (!hash) return failure("cannot hash the password: not enough memory");
  // The new hash, the end of the old sessions and the removal of the code take effect together or
  // not at all. As separate writes, a failure halfway could leave a used code in place or old
  // sessions open under the new password.
  SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return failure(database_->error());
  const auto lookup = accounts_.findByEmail(email);
  if (lookup.error) return failure(*lookup.error);
  // Reachable because sendResetCode stores codes for unknown addresses as well. The answer speaks
  // of the code and not of the missing account.
  if (!lookup.account) return {std::nullopt, AuthError{AuthErrorCode::InvalidResetCode, "the code is wrong"}};
  // The braced list calls all three in order before the loop looks at the first error. A failed
  // first step therefore does not stop the others, but any error returns before the commit.
  for (auto error : {accounts_.setPasswordHash(lookup.account->id, *hash),
                     sessions_.revokeAccount(lookup.account->id), resetCodes_.remove(key)}) {
    if (error) return failure(*error);
  }
  if (!transaction.commit()) return failure(database_->error());
  return {publicPart(*lookup.account), std::nullopt};
}

void LocalAuth::setDisplayName(std::string displayName, AuthCallback done) {
  // The request is made by whoever is signed in now, as a token sent with it would say.
  std::optional<std::string> accountId;
  if (auto account = currentAccount()) accountId = account->id;
  worker_.submit([this, accountId = std::move(accountId), displayName = std::move(displayName),
                  done = std::move(done)]() -> std::function<void()> {
    auto result = rename(accountId, displayName);
    return [signedIn = signedIn_, result = std::move(result), done = std::move(done)] {
      if (result.ok()) {
        std::lock_guard lock(signedIn->mutex);
        // The user may have changed while the rename waited: if A asks, signs out and B signs in
        // before the answer runs, the ids differ and B's account stays as it is.
        if (signedIn->account && signedIn->account->id == result.account->id)
          signedIn->account = result.account;
      }
      if (done) done(result);
    };
  });
}

AuthResult LocalAuth::create(const std::string& email, const std::string& password) {
  if (auto error = checkNewAccountCredentials(email, password)) return {std::nullopt, std::move(error)};
  if (!database_->ok()) return failure(fmt::format("accounts unavailable: {}", database_->error()));
  if (!hashingReady_) return failure("accounts unavailable: the password hashing library failed to start");

  // Hash before taking the write lock: it is the slow part and needs nothing from the file.
  const auto hash = hashPassword(password, options_.hashCost);
  if (!hash) return failure("cannot hash the password: not enough memory");
  SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return failure(database_->error());
  // Looked up inside the transaction that inserts, so two sign-ups for one address, even from two
  // processes, cannot both find it free.
  const auto existing = accounts_.findByEmail(email);
  if (existing.error) return failure(*existing.error);
  if (existing.account) {
    return {std::nullopt,
            AuthError{AuthErrorCode::EmailAlreadyInUse, "the e-mail address is already in use"}};
  }
  const StoredAccount account{newAccountId(), email, "", *hash};
  if (auto error = accounts_.insert(account, timestampNow())) return failure(*error);
  if (!transaction.commit()) return failure(database_->error());
  return {publicPart(account), std::nullopt};
}

AuthResult LocalAuth::authenticate(const std::string& email, const std::string& password) {
  if (auto error = checkSignInCredentials(email, password)) return {std::nullopt, std::move(error)};
  if (!database_->ok()) return failure(fmt::format("accounts unavailable: {}", database_->error()));
  if (!hashingReady_) return failure("accounts unavailable: the password hashing library failed to start");
  const auto lookup = accounts_.findByEmail(email);
  if (lookup.error) return failure(*lookup.error);
  if (!lookup.account) {
    return {std::nullopt,
            AuthError{AuthErrorCode::UserNotFound, "there is no account for this e-mail address"}};
  }
  if (!verifyPassword(lookup.account->passwordHash, password)) {
    return {std::nullopt, AuthError{AuthErrorCode::WrongPassword, "the password is wrong"}};
  }
  // Done here because a new hash needs the plain password, and this is the moment it is known to
  // be right.
  renewOutdatedHash(*lookup.account, password);
  return {publicPart(*lookup.account), std::nullopt};
}

void LocalAuth::renewOutdatedHash(const StoredAccount& account, const std::string& password) {
  if (!needsRehash(account.passwordHash, options_.hashCost)) return;
  // The sign-in stands either way: the old hash still verifies, and the next sign-in tries again.
  const auto hash = hashPassword(password, options_.hashCost);
  if (!hash) return log_.error("signed in, but the password hash was not renewed: not enough memory");
  if (auto error = accounts_.rehashPassword(account.id, account.passwordHash, *hash))
    log_.error(fmt::format("signed in, but the password hash was not renewed: {}", *error));
}

AuthResult LocalAuth::rename(const std::optional<std::string>& accountId, const std::string& displayName) {
  if (!accountId) return failure("no account is signed in");
  if (auto problem = checkDisplayName(displayName)) return failure(*problem);
  if (!database_->ok()) return failure(fmt::format("accounts unavailable: {}", database_->error()));
  SqliteTransaction transaction(*database_);
  if (!transaction.begun()) return failure(database_->error());
  // Written, read back and then committed, so the result is the account as stored. The lookup also
  // catches an id whose account is gone, before anything is committed.
  if (auto error = accounts_.setDisplayName(*accountId, displayName)) return failure(*error);
  const auto lookup = accounts_.findById(*accountId);
  if (lookup.error || !lookup.account) return failure(lookup.error.value_or("the account disappeared"));
  if (!transaction.commit()) return failure(database_->error());
  return {publicPart(*lookup.account), std::nullopt};
}

// The cloud's row comes first because it is what makes the token valid: if that fails there is no
// session. Saving to the device file comes second and may fail; the token still works for this run
// but is not there to restore at the next start.
std::optional<std::string> LocalAuth::startSession(const AuthResult& result) {
  if (!result.ok()) return std::nullopt;
  auto token = newSessionToken();
  if (auto error = sessions_.insert(sessionTokenHash(token), result.account->id,
                                    sessionExpiryAfterUse(timestampNow()))) {
    log_.error(fmt::format("signed in, but no session could be started: {}", *error));
    return std::nullopt;
  }
  if (auto error = session_.save(token)) {
    log_.warning(fmt::format("signed in for this run only; the session could not be saved: {}", *error));
  }
  return token;
}

}  // namespace platform
