#pragma once

namespace engine {
class Runtime;
}

namespace account {

struct LoginSceneOptions {
  // The first scene of the app carries the components that live for the whole run
  // (GameManager, FireStoreManager, TimeManager, OneSignalInit, FirebaseInit). A sign-in scene
  // loaded later may carry them too: their duplicates remove themselves.
  bool persistentComponents = true;
};

// Builds a sign-in scene ("Login" at build index 0, "Login 3", "Login New"): the sign-in area,
// the sign-up area, the switches between them, the close button and the screen's components.
// Controls are found by their object names: EmailLoginField, PasswordLoginField, LoginButton,
// StatusLoginText, ForgotPasswordButton, ToRegisterAreaButton, UsernameRegisterField,
// EmailRegisterField, PasswordRegisterField, ReferenceCodeRegisterField, RegisterButton,
// StatusRegisterText, ToLoginAreaButton, ResetEmailField, SendResetCodeButton, ResetCodeField,
// ResetPasswordField, ResetPasswordButton, StatusResetText, ResetToLoginAreaButton, CloseButton;
// the areas are LoginArea, RegisterArea and ResetArea.
void buildLoginScene(engine::Runtime& runtime, LoginSceneOptions options = {});

}  // namespace account
