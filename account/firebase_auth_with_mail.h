#pragma once

#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "platform/cloud/auth.h"
#include "platform/cloud/cloud_platform.h"

namespace account {

// Status label colours of the sign-in screen.
inline constexpr engine::Color kStatusSuccessColor{0, 1, 0, 1};
inline constexpr engine::Color kStatusClearedColor{1, 0.922f, 0.016f, 1};

// The sign-up and sign-in routines of the sign-in scene. The player types a nickname, an e-mail
// and a password of their own; the password goes to the authentication service and nowhere else.
class FirebaseAuthWithMail : public engine::Component {
 public:
  // The registered instance; a newly loaded sign-in scene's one takes the place of a removed one.
  static FirebaseAuthWithMail* Instance(engine::Runtime& runtime);

  std::optional<platform::DependencyStatus> dependencyStatus;
  // The authentication service; empty until the platform reported itself available.
  platform::Auth* auth = nullptr;
  std::optional<platform::Account> User;

  engine::Ref<engine::TextField> emailLoginField;
  engine::Ref<engine::TextField> passwordLoginField;
  engine::Ref<engine::Label> statusLoginText;
  engine::Ref<engine::TextField> usernameRegisterField;
  engine::Ref<engine::TextField> emailRegisterField;
  engine::Ref<engine::TextField> passwordRegisterField;
  engine::Ref<engine::TextField> referenceCodeRegisterField;
  engine::Ref<engine::Label> statusRegisterText;
  // The new-password area ("Şifremi Unuttum"): the address, the code it was sent, a new password.
  engine::Ref<engine::TextField> resetEmailField;
  engine::Ref<engine::TextField> resetCodeField;
  engine::Ref<engine::TextField> resetPasswordField;
  engine::Ref<engine::Label> statusResetText;

  void awake() override;

  void LoginButton();
  void RegisterButton();
  void ResetNicknameCheck();
  void SendResetCodeButton();
  void ResetPasswordButton();

  engine::Routine Login(std::string _email, std::string _password);
  engine::Routine Register(std::string _email, std::string _password, std::string _username);
  // Asks for a code for the address; the answer does not say whether it has an account.
  engine::Routine SendResetCode(std::string _email);
  // Sets the new password with the code and, when the code is right, signs in as Login does.
  engine::Routine ResetPassword(std::string _email, std::string _code, std::string _password);

  // True while a sign-up or sign-in waits for the cloud. Leaving the scene then would cut the
  // routine short between its steps (an account without its nickname or its user record), so a
  // close asked for meanwhile waits for the routine to end: closeWhenAnswered().
  bool waitingForTheCloud() const { return cloudSteps_ > 0; }
  void closeWhenAnswered();

 private:
  // Counts a routine's wait for the cloud while it lives; the last one to end carries out a close
  // asked for meanwhile.
  class CloudStep {
   public:
    explicit CloudStep(FirebaseAuthWithMail& form);
    CloudStep(const CloudStep&) = delete;
    CloudStep& operator=(const CloudStep&) = delete;
    ~CloudStep();

   private:
    FirebaseAuthWithMail& form_;
  };

  void setStatus(const engine::Ref<engine::Label>& label, const std::string& text);
  // What a successful sign-in does after its answer (the player's keys, the first-sign-in steps,
  // push, tracking, the menu), its success shown on `status`.
  void completeSignIn(const std::string& email, const engine::Ref<engine::Label>& status);
  void onDependencies(platform::DependencyStatus status);
  void endCloudStep();

  int cloudSteps_ = 0;
  bool closeAsked_ = false;
};

// The sign-up status text for a failed account creation, and the sign-in one for a failed
// sign-in, by the service's error number.
std::string registerFailureText(int errorCode);
std::string loginFailureText(int errorCode);
// The new-password area's status text for a failed request for a code or a failed new password.
std::string resetFailureText(int errorCode);

// Why the nickname cannot be taken (empty when it can), in the order the sign-up checks it.
std::optional<std::string> nicknameProblem(const std::string& nickname);

}  // namespace account
