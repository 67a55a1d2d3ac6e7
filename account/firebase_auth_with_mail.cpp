/*
 * Runs sign-up, sign-in and password reset for the account screen. A button reads its fields and
 * starts a routine, which sends one request at a time, waits frame by frame for the answer, and
 * shows the outcome in a status label. Sign-up passes through the store's nickname check first and
 * ends by starting a sign-in; sign-in and reset both finish in completeSignIn, which marks the
 * device signed in, sends the stored bests and opens the current game. The auth pointer is null
 * until the cloud has reported itself available. A count of running cloud steps holds back a
 * requested close until the last one ends.
 */
#include "account/firebase_auth_with_mail.h"

#include <memory>

#include "account/fire_store_manager.h"
#include "account/ui_manager.h"
#include "base/utf8_text.h"
#include "engine/runtime.h"
#include "hub/config.h"
#include "hub/game_manager.h"
#include "hub/scene_loader.h"
#include "hub/settings_keys.h"
#include "hub/single_instance.h"
#include "platform/cloud/credential_checks.h"
#include "platform/cloud/document_checks.h"
#include "platform/device/device.h"
#include "platform/services/push.h"
#include "platform/services/tracking.h"

namespace account {

namespace {

// The limits count UTF-16 units, both ends included. The message in nicknameProblem spells out the
// same 4-16 and has to change along with them.
constexpr std::size_t kNicknameMinLength = 4;
constexpr std::size_t kNicknameMaxLength = 16;

std::string describe(const platform::AuthError& error) {
  return error.message + " (error " + std::to_string(error.number()) + ")";
}

}  // namespace

// Returns the text to show, or nothing when the nickname will do. The empty name is tested first,
// since the length test would also refuse it but with a less helpful message.
std::optional<std::string> nicknameProblem(const std::string& nickname) {
  if (nickname.empty()) return "Kullanıcı Adı Giriniz";
  // "Ali" counts 3 and is refused, while "Çınar" counts 5 although it takes more bytes in UTF-8. A
  // character outside the basic plane, such as most emoji, counts 2.
  const std::size_t length = base::utf16Length(nickname);
  if (length < kNicknameMinLength || length > kNicknameMaxLength) {
    return "Kullanıcı Adı 4-16 Karakter Uzunluğunda Olmalıdır.";
  }
  // The nickname names the player's documents in the cloud store, so it must be a valid id
  // there; refusing it here keeps a half-made account (no user or score document) from arising.
  if (platform::checkDocumentId(nickname)) return "Kullanıcı Adı Geçersiz Karakter İçeriyor";
  return std::nullopt;
}

// The number is cast back to the enum without a range check, and a code with no case of its own
// gets the general text. The same holds for the two functions below.
std::string registerFailureText(int errorCode) {
  switch (static_cast<platform::AuthErrorCode>(errorCode)) {
    case platform::AuthErrorCode::EmailAlreadyInUse:
      return "Email Zaten Kullanılıyor";
    case platform::AuthErrorCode::WeakPassword:
      return "Güçsüz Şifre";
    // A mistyped address is the commonest failed sign-up; the form says so, as sign-in does.
    case platform::AuthErrorCode::InvalidEmail:
      return "Geçersiz Email";
    case platform::AuthErrorCode::MissingEmail:
      return "Email Giriniz";
    case platform::AuthErrorCode::MissingPassword:
      return "Şifre Giriniz";
    case platform::AuthErrorCode::TooManyAttempts:
      return "Çok Fazla Deneme, Lütfen Biraz Bekleyin";
    default:
      return "Kayıt Başarısız!";
  }
}

std::string loginFailureText(int errorCode) {
  switch (static_cast<platform::AuthErrorCode>(errorCode)) {
    case platform::AuthErrorCode::InvalidEmail:
      return "Geçersiz Email";
    case platform::AuthErrorCode::WrongPassword:
      return "Yanlış Şifre";
    case platform::AuthErrorCode::UserNotFound:
      return "Hesap mevcut değil";
    case platform::AuthErrorCode::MissingEmail:
      return "Email Giriniz";
    case platform::AuthErrorCode::MissingPassword:
      return "Şifre Giriniz";
    case platform::AuthErrorCode::TooManyAttempts:
      return "Çok Fazla Deneme, Lütfen Biraz Bekleyin";
    default:
      return "Giriş Başarısız!";
  }
}

std::string resetFailureText(int errorCode) {
  switch (static_cast<platform::AuthErrorCode>(errorCode)) {
    case platform::AuthErrorCode::InvalidResetCode:
      return "Kod Yanlış";
    case platform::AuthErrorCode::ExpiredResetCode:
      return "Kodun Süresi Doldu, Yeni Kod İsteyin";
    case platform::AuthErrorCode::ResetTriesUsedUp:
      return "Çok Fazla Yanlış Deneme, Yeni Kod İsteyin";
    case platform::AuthErrorCode::ResetUnavailable:
      return "Kod Gönderilemiyor, Destek Ekibine Yazın";
    case platform::AuthErrorCode::WeakPassword:
      // Passed to the sign-up texts because loginFailureText has no case for a weak password and
      // would answer with its general sign-in failure.
      return registerFailureText(errorCode);
    case platform::AuthErrorCode::InvalidEmail:
    case platform::AuthErrorCode::MissingEmail:
    case platform::AuthErrorCode::MissingPassword:
    case platform::AuthErrorCode::TooManyAttempts:
      // These four have the same meaning in a reset as in a sign-in, so their wording is kept in
      // one place.
      return loginFailureText(errorCode);
    default:
      return "İşlem Başarısız!";
  }
}

FirebaseAuthWithMail* FirebaseAuthWithMail::Instance(engine::Runtime& runtime) {
  return hub::instanceOf<FirebaseAuthWithMail>(runtime);
}

void FirebaseAuthWithMail::awake() {
  engine::Runtime& rt = runtime();
  // A second form stays in the scene but is not what Instance returns, so the store's callbacks
  // reach the registered one.
  hub::claimInstance(*this, hub::Duplicate::StayUnregistered, false);
  auto* cloud = rt.service<platform::CloudPlatform>();
  if (!cloud) {
    rt.log().error("No cloud platform: sign-up and sign-in are unavailable");
    return;
  }
  // The answer comes on a worker thread: it is handed to the main thread as it is.
  base::MainQueue* mainQueue = &rt.mainQueue();
  engine::Ref<FirebaseAuthWithMail> self(this);
  cloud->checkDependencies([mainQueue, self](platform::DependencyStatus status) {
    mainQueue->post([self, status] {
      if (self) self->onDependencies(status);
    });
  });
}

// Runs on the main thread. Until it has found the service `auth` is null, and every routine here
// tests for that before its first request.
void FirebaseAuthWithMail::onDependencies(platform::DependencyStatus status) {
  engine::Runtime& rt = runtime();
  dependencyStatus = status;
  if (status != platform::DependencyStatus::Available) {
    rt.log().error("Could not resolve all cloud dependencies: " + std::string(platform::toString(status)));
    return;
  }
  rt.log().info("Setting up the authentication service");
  auth = rt.service<platform::Auth>();
  if (!auth) rt.log().error("No authentication service: sign-up and sign-in are unavailable");
}

void FirebaseAuthWithMail::LoginButton() {
  const std::string email = emailLoginField ? emailLoginField->text() : "";
  const std::string password = passwordLoginField ? passwordLoginField->text() : "";
  // The texts are handed over by value. The routine outlives this call, so references to these
  // locals would dangle at its first wait.
  startRoutine("Login", Login(email, password));
}

// Pressed by the player and also by NicknameCheck when the name is free. The fields are read anew
// each time, so the second pass works with what they hold then.
void FirebaseAuthWithMail::RegisterButton() {
  const std::string email = emailRegisterField ? emailRegisterField->text() : "";
  const std::string nickname = usernameRegisterField ? usernameRegisterField->text() : "";
  const std::string password = passwordRegisterField ? passwordRegisterField->text() : "";
  startRoutine("Register", Register(email, password, nickname));
}

// Needed whenever the nickname text changes: otherwise Register would apply the finished check of
// the old name to the new one.
void FirebaseAuthWithMail::ResetNicknameCheck() {
  if (FireStoreManager* store = FireStoreManager::Instance(runtime())) store->resetNicknameCheck();
}

// Counts a routine as waiting for the cloud for as long as this object lives. Being a local of the
// routine, it is released on every co_return and also when the routine is destroyed midway. The
// form must outlive it.
FirebaseAuthWithMail::CloudStep::CloudStep(FirebaseAuthWithMail& form) : form_(form) {
  ++form_.cloudSteps_;
}

FirebaseAuthWithMail::CloudStep::~CloudStep() {
  form_.endCloudStep();
}

// Only notes the wish; endCloudStep carries it out when the last running step ends. Repeated calls
// change nothing and log no second line.
void FirebaseAuthWithMail::closeWhenAnswered() {
  if (!closeAsked_) runtime().log().info("The sign-in screen closes once the cloud has answered");
  closeAsked_ = true;
}

void FirebaseAuthWithMail::endCloudStep() {
  // With two steps open and a close asked for, the first to end takes the count from 2 to 1 and
  // returns; the second takes it to 0 and posts the close.
  if (--cloudSteps_ > 0 || !closeAsked_) return;
  // Cleared before posting, so one request to close loads the game once.
  closeAsked_ = false;
  // Posted, not done here: a routine also ends when its component is removed, and then nothing
  // may load a scene on its behalf.
  engine::Ref<FirebaseAuthWithMail> self(this);
  runtime().mainQueue().post([self] {
    if (self) hub::loadCurrentGame(self->runtime());
  });
}

void FirebaseAuthWithMail::setStatus(const engine::Ref<engine::Label>& label, const std::string& text) {
  if (label) label->text = text;
}

// Normally runs in two passes. The first finds no finished nickname check, asks for one and ends;
// the answer presses the button again, and the second pass creates the account, names it, stores
// the identity and starts the sign-in.
engine::Routine FirebaseAuthWithMail::Register(std::string _email, std::string _password,
                                               std::string _username) {
  engine::Runtime& rt = runtime();
  if (auto problem = nicknameProblem(_username)) {
    setStatus(statusRegisterText, *problem);
    co_return;
  }
  FireStoreManager* store = FireStoreManager::Instance(rt);
  if (!store) {
    rt.log().error("No FireStoreManager: the nickname cannot be checked");
    co_return;
  }
  if (!store->queryFinished) {
    // The check answers later and, when the nickname is free, presses the button again.
    store->NicknameCheck(_username);
    if (!store->queryFinished) co_return;
  }
  if (store->nicknameIsTaken) {
    rt.log().info("bu kullanıcı adı alındı kayıt yapılamıyor");
    // No status text is set here, as NicknameCheck has already told the player that the name is
    // taken.
    co_return;
  }
  if (!auth) {
    rt.log().warning("Sign-up skipped: the authentication service is not ready");
    co_return;
  }

  // Placed after the checks, so a pass that asks the authentication service for nothing never
  // delays closing the screen.
  const CloudStep waiting(*this);
  // The answer goes into a shared slot and not into a local. The callback holds its own share, so
  // an answer that comes after the routine was destroyed still writes to valid memory. The routine
  // looks at the slot once a frame; the other requests here use the same pattern.
  auto created = std::make_shared<std::optional<platform::AuthResult>>();
  auth->createAccount(_email, _password,
                      [created](const platform::AuthResult& result) { *created = result; });
  while (!created->has_value()) co_await engine::nextFrame();
  // A reference into the shared slot, valid because `created` lives as long as the routine.
  const platform::AuthResult& creation = **created;
  if (!creation.ok()) {
    rt.log().warning("Failed to register task with " + describe(*creation.error));
    setStatus(statusRegisterText, registerFailureText(creation.error->number()));
    co_return;
  }
  User = creation.account;
  if (!User) co_return;

  auto renamed = std::make_shared<std::optional<platform::AuthResult>>();
  auth->setDisplayName(_username, [renamed](const platform::AuthResult& result) { *renamed = result; });
  while (!renamed->has_value()) co_await engine::nextFrame();
  if (!(*renamed)->ok()) {
    rt.log().warning("Failed to register task with " + describe(*(*renamed)->error));
    co_return;
  }

  // Stored before the sign-in starts: completeSignIn looks up a nickname only when this key is
  // missing, and the score submission takes its document id from it.
  rt.settings().setString(hub::keys::kUsername, _username);
  rt.settings().setString(hub::keys::kEmail, _email);
  // Fetched again instead of reusing `store`, since frames have passed during the waits and the
  // manager may have been removed.
  if (FireStoreManager* current = FireStoreManager::Instance(rt)) current->CreateUserInformations();
  if (statusRegisterText) {
    statusRegisterText->color = kStatusSuccessColor;
    statusRegisterText->text = "Kayıt Başarılı!";
  }
  if (auto* tracking = rt.service<platform::Tracking>())
    tracking->trackEvent(hub::config(rt).signUpEventToken);
  // Sign-up does not mark the device signed in itself. That is left to this Login and
  // completeSignIn, so both ways in share the same final steps.
  startRoutine("Login", Login(rt.settings().getString(hub::keys::kEmail), _password));
}

engine::Routine FirebaseAuthWithMail::Login(std::string _email, std::string _password) {
  engine::Runtime& rt = runtime();
  if (!auth) {
    rt.log().warning("Sign-in skipped: the authentication service is not ready");
    co_return;
  }
  const CloudStep waiting(*this);
  auto answered = std::make_shared<std::optional<platform::AuthResult>>();
  auth->signIn(_email, _password, [answered](const platform::AuthResult& result) { *answered = result; });
  while (!answered->has_value()) co_await engine::nextFrame();
  const platform::AuthResult& signIn = **answered;
  if (!signIn.ok()) {
    rt.log().warning("Failed to register task with " + describe(*signIn.error));
    setStatus(statusLoginText, loginFailureText(signIn.error->number()));
    co_return;
  }
  // Set before completeSignIn, because the nickname lookup it may start takes the address from
  // User.
  User = signIn.account;
  completeSignIn(_email, statusLoginText);
}

// The common end of sign-in and password reset; the caller passes the label of its own area. It
// expects User to hold the account and falls back on the typed address when there is none.
void FirebaseAuthWithMail::completeSignIn(const std::string& _email,
                                          const engine::Ref<engine::Label>& status) {
  engine::Runtime& rt = runtime();
  const std::string displayName = User ? User->displayName : "";
  const std::string accountEmail = User ? User->email : _email;
  rt.log().info("User signed in successfully: " + displayName + " (" + accountEmail + ")");
  if (status) {
    status->color = kStatusSuccessColor;
    status->text = "Tebrikler, yarışmaya katıldınız. En yüksek skoru elde edin!";
  }

  base::Settings& settings = rt.settings();
  FireStoreManager* store = FireStoreManager::Instance(rt);
  // Looked up at every sign-in while the device has no nickname, not only at the first: after a
  // lookup that failed, the device could otherwise never send a score again.
  if (!settings.hasKey(hub::keys::kUsername) && store) store->GetPreviousNickname();
  if (!settings.hasKey(hub::keys::kLoggedIn)) {
    // Must come before the sends: submitScore and sendKeptRun return without sending unless this
    // key is 1.
    settings.setInt(hub::keys::kLoggedIn, 1);
    if (store) {
      // Only a best that exists is sent, as a missing one would go out as 0. The runs follow the
      // bests because a run is there to back the score its document claims.
      if (settings.hasKey(hub::keys::kSkyhoopHighscore)) store->CreateSkyhoopScore();
      if (settings.hasKey(hub::keys::kSplashrunHighscore)) store->CreateSplashrunScore();
      if (settings.hasKey(hub::keys::kLanedashHighscore)) store->CreateLanedashScore();
      store->sendKeptRuns();
    }
  }
  if (auto* push = rt.service<platform::Push>()) push->setEmail(_email);
  if (auto* tracking = rt.service<platform::Tracking>())
    tracking->trackEvent(hub::config(rt).signInEventToken);
  if (auto* device = rt.service<platform::Device>()) device->hapticSuccess();
  settings.setString(hub::keys::kEmail, _email);
  // Signing in with the configured test address puts the device on game 1. Both the running
  // manager and the stored setting are changed, and before the load below.
  if (settings.getString(hub::keys::kEmail) == hub::config(rt).testAccountEmail) {
    if (hub::GameManager* manager = hub::GameManager::Instance(rt)) manager->currentGame = 1;
    settings.setInt(hub::keys::kCurrentGame, 1);
  }
  closeAsked_ = false;  // the menu opens now, as the close asked for
  // The screen manager opens the game when there is one; without it the scene is loaded directly,
  // so the player does not stay on the sign-in screen.
  if (UIManager* screens = UIManager::Instance(rt)) {
    screens->LoadCurrentGame();
  } else {
    hub::loadCurrentGame(rt);
  }
}

void FirebaseAuthWithMail::SendResetCodeButton() {
  startRoutine("SendResetCode", SendResetCode(resetEmailField ? resetEmailField->text() : ""));
}

void FirebaseAuthWithMail::ResetPasswordButton() {
  const std::string email = resetEmailField ? resetEmailField->text() : "";
  const std::string code = resetCodeField ? resetCodeField->text() : "";
  const std::string password = resetPasswordField ? resetPasswordField->text() : "";
  startRoutine("ResetPassword", ResetPassword(email, code, password));
}

// Asks for a code to be mailed and changes nothing on the device. The password itself is set by
// ResetPassword, which needs the same address together with the code.
engine::Routine FirebaseAuthWithMail::SendResetCode(std::string _email) {
  engine::Runtime& rt = runtime();
  if (!auth) {
    rt.log().warning("Reset code skipped: the authentication service is not ready");
    co_return;
  }
  const CloudStep waiting(*this);
  auto answered = std::make_shared<std::optional<platform::AuthResult>>();
  auth->requestPasswordReset(_email, [answered](const platform::AuthResult& result) { *answered = result; });
  while (!answered->has_value()) co_await engine::nextFrame();
  const platform::AuthResult& request = **answered;
  if (!request.ok()) {
    rt.log().warning("Failed to register task with " + describe(*request.error));
    setStatus(statusResetText, resetFailureText(request.error->number()));
    co_return;
  }
  rt.log().info("A reset code was asked for");
  if (statusResetText) {
    statusResetText->color = kStatusSuccessColor;
    // Worded with an "if", so the screen does not reveal whether the address has an account.
    statusResetText->text = "Bu adresle bir hesabın varsa kodu e-postana gönderdik";
  }
}

// Trades the code for a new password. The answer brings the account along, so it goes straight to
// completeSignIn with no separate Login.
engine::Routine FirebaseAuthWithMail::ResetPassword(std::string _email, std::string _code,
                                                    std::string _password) {
  engine::Runtime& rt = runtime();
  if (!auth) {
    rt.log().warning("New password skipped: the authentication service is not ready");
    co_return;
  }
  const CloudStep waiting(*this);
  auto answered = std::make_shared<std::optional<platform::AuthResult>>();
  auth->resetPassword(_email, _code, _password,
                      [answered](const platform::AuthResult& result) { *answered = result; });
  while (!answered->has_value()) co_await engine::nextFrame();
  const platform::AuthResult& reset = **answered;
  if (!reset.ok()) {
    rt.log().warning("Failed to register task with " + describe(*reset.error));
    setStatus(statusResetText, resetFailureText(reset.error->number()));
    co_return;
  }
  // Needed as much as the address below: GetPreviousNickname searches by User's email and stores
  // the text of the sign-in field as the device's email.
  User = reset.account;
  // The nickname lookup reads the sign-in area's address: it is the one just used.
  if (emailLoginField) emailLoginField->setText(_email);
  // The reset area's label is passed, so the success message appears where the player is looking.
  completeSignIn(_email, statusResetText);
}

}  // namespace account
