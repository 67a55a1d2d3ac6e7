/*
 * Builds the sign-in screen in code: a canvas with three areas that share one place, for signing
 * in, signing up and choosing a new password. Small helpers each create an object with a rectangle
 * and put a drawn or interactive component on it; the scene builder calls them area by area. It
 * hands the fields and status labels to the form component and the areas to the screen manager,
 * while the buttons forward their taps to these two. Both components are therefore added before
 * the first control is wired.
 */
#include "account/scenes.h"

#include <string>

#include "account/fire_store_manager.h"
#include "account/firebase_auth_with_mail.h"
#include "account/firebase_init.h"
#include "account/one_signal_init.h"
#include "account/time_manager.h"
#include "account/ui_manager.h"
#include "engine/render/camera.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_rect.h"
#include "hub/config.h"
#include "hub/decimal.h"
#include "hub/game_manager.h"
#include "hub/settings_keys.h"

namespace account {

namespace {

using engine::Color;
using engine::Object;
using engine::Runtime;
using engine::Vec2;

constexpr Color kBackground = Color::rgb(28, 36, 58);
constexpr Color kPanel = Color::rgb(44, 56, 88);
constexpr Color kFieldColor = Color::rgb(245, 246, 250);
constexpr Color kPrimaryButton = Color::rgb(255, 179, 0);
constexpr Color kLinkButton = Color::rgb(70, 86, 128);
constexpr Color kDarkText = Color::rgb(30, 30, 30);
constexpr Color kLightText = Color::rgb(235, 238, 245);
// Narrower than the 960 wide areas by 120 units, so fields and full-width buttons keep a margin
// inside their panel.
constexpr float kControlWidth = 840;
// The links between the two areas are long sentences: a smaller text keeps them clear of the edges.
constexpr float kLinkFontSize = 46;

// Common base of all the controls: the helpers below add their components to the object returned
// here. In the layouts y grows downwards, as in the sign-in area, where the title is at -520 and
// the last link at 440.
Object& place(Runtime& rt, Object* parent, const std::string& name, Vec2 offset, Vec2 size) {
  Object& object = rt.createObject(name, parent);
  auto& rect = object.add<engine::UiRect>();
  rect.offset = offset;
  rect.size = size;
  return object;
}

// A height of 0 asks for one derived from the text size: 70 gives 70 * 2.2 = 154. The status lines
// pass 200 instead, because their size of 44 would give only 96.8, which is little room for a
// longer message.
engine::Label& label(Runtime& rt, Object* parent, const std::string& name, const std::string& text,
                     Vec2 offset, float fontSize, Color color, float height = 0) {
  Object& object = place(rt, parent, name, offset, {kControlWidth, height > 0 ? height : fontSize * 2.2f});
  auto& l = object.add<engine::Label>();
  l.text = text;
  l.fontSize = fontSize;
  l.color = color;
  return l;
}

// Returns the component, not the object, because the form keeps the component's address to reach
// the typed text later.
engine::TextField& field(Runtime& rt, Object* parent, const std::string& name, const std::string& placeholder,
                         engine::ContentType type, float y) {
  Object& object = place(rt, parent, name, {0, y}, {kControlWidth, 130});
  object.add<engine::Image>().color = kFieldColor;
  auto& f = object.add<engine::TextField>();
  f.placeholder = placeholder;
  f.contentType = type;
  f.textColor = kDarkText;
  return f;
}

// The caption is a child object named after the button with "Text" added, so "LoginButton" carries
// "LoginButtonText". Keep that in mind when choosing names, since controls are looked up by them.
engine::Button& button(Runtime& rt, Object* parent, const std::string& name, const std::string& text,
                       Vec2 offset, Vec2 size, Color fill, Color textColor, std::function<void()> onClick,
                       float fontSize = 54) {
  Object& object = place(rt, parent, name, offset, size);
  object.add<engine::Image>().color = fill;
  auto& b = object.add<engine::Button>();
  b.onClick = std::move(onClick);
  engine::Label& caption = label(rt, &object, name + "Text", text, {0, 0}, fontSize, textColor);
  auto* rect = caption.object().get<engine::UiRect>();
  // The label helper gave the caption the full control width of 840. Stretching with a zero size
  // ties it to the button instead, which matters for the close button, only 130 wide.
  rect->stretch = true;
  rect->size = {0, 0};
  caption.bold = true;
  return b;
}

// The persistent components, each on its own object.
hub::GameManager& addPersistentComponents(Runtime& rt) {
  // The manager is created first because the time manager below is given its address. An app
  // version that does not parse counts as 0.
  auto& manager = rt.createObject("GameManager").add<hub::GameManager>();
  manager.firstGameHighScorePlayerPrefs = hub::keys::kLanedashHighscore;
  manager.secondGameHighScorePlayerPrefs = hub::keys::kSplashrunHighscore;
  manager.firstGameSceneName = "MainMenu";
  manager.secondGameSceneName = "Splashrun";
  // The app's own version keeps the version gate open until the cloud has answered.
  manager.newVersion = hub::parseDecimal(hub::config(rt).appVersion).value_or(0);
  rt.createObject("FireStoreManager").add<FireStoreManager>();
  // With this reference set, the countdown reads the current game from this manager; when it is
  // empty, the countdown looks for the registered instance.
  rt.createObject("TimeManager").add<TimeManager>().gameManager = &manager;
  rt.createObject("OneSignalInit").add<OneSignalInit>();
  rt.createObject("FirebaseInit").add<FirebaseInit>();
  return manager;
}

}  // namespace

void buildLoginScene(Runtime& rt, LoginSceneOptions options) {
  // The registered manager when there is one already: a new one would be a duplicate.
  hub::GameManager* manager = hub::GameManager::Instance(rt);
  // With the option off and no registered manager, `manager` stays null and the screen manager
  // receives null at the end.
  if (options.persistentComponents) {
    hub::GameManager& added = addPersistentComponents(rt);
    if (!manager) manager = &added;
  }
  rt.createObject("Main Camera").add<engine::Camera>().backgroundColor = kBackground;

  Object& canvas = rt.createObject("Canvas");
  canvas.add<engine::UiRect>().stretch = true;
  canvas.add<engine::Image>().color = kBackground;
  label(rt, &canvas, "TitleText", "Yarışmaya Katıl", {0, -805}, 88, engine::Color::white());

  // The button callbacks capture these two by reference, so they must live as long as the buttons.
  // Both sit on the canvas that is the ancestor of every button here.
  auto& screens = canvas.add<UIManager>();
  auto& form = canvas.add<FirebaseAuthWithMail>();
  // Placed on the canvas and not in an area, so it stays available whichever area is shown. It
  // goes through CloseRegistration, which holds the closing back while the form waits for the
  // cloud.
  button(rt, &canvas, "CloseButton", "X", {450, -860}, {130, 130}, kLinkButton, kLightText,
         [&screens] { screens.CloseRegistration(); });

  // Sign-in area: the e-mail alone identifies the player.
  Object& loginArea = place(rt, &canvas, "LoginArea", {0, 40}, {960, 1300});
  loginArea.add<engine::Image>().color = kPanel;
  label(rt, &loginArea, "LoginTitleText", "Giriş Yap", {0, -520}, 70, kLightText);
  // The form holds the addresses of its controls. The screen manager has none of its own and
  // reaches the status labels and e-mail fields through the form.
  form.emailLoginField =
      &field(rt, &loginArea, "EmailLoginField", "E-posta", engine::ContentType::Email, -340);
  form.passwordLoginField =
      &field(rt, &loginArea, "PasswordLoginField", "Şifre", engine::ContentType::Password, -180);
  button(rt, &loginArea, "LoginButton", "Giriş Yap", {0, 0}, {kControlWidth, 150}, kPrimaryButton, kDarkText,
         [&form] { form.LoginButton(); });
  // Starts empty and in the cleared colour, the same state that the screen manager restores when
  // it switches to this area.
  form.statusLoginText =
      &label(rt, &loginArea, "StatusLoginText", "", {0, 170}, 44, kStatusClearedColor, 200);
  // Only 90 high, because the next button starts 120 units further down and is 120 high: at equal
  // heights the two would touch.
  button(
      rt, &loginArea, "ForgotPasswordButton", "Şifremi Unuttum", {0, 320}, {kControlWidth, 90}, kLinkButton,
      kLightText, [&screens] { screens.ToResetAreaButton(); }, kLinkFontSize);
  button(
      rt, &loginArea, "ToRegisterAreaButton", "Hesabın yok mu? Kayıt Ol", {0, 440}, {kControlWidth, 120},
      kLinkButton, kLightText, [&screens] { screens.BackToRegisterAreaButton(); }, kLinkFontSize);

  // Sign-up area: nickname, e-mail and an optional reference code.
  Object& registerArea = place(rt, &canvas, "RegisterArea", {0, 40}, {960, 1500});
  registerArea.add<engine::Image>().color = kPanel;
  label(rt, &registerArea, "RegisterTitleText", "Kayıt Ol", {0, -640}, 70, kLightText);
  // Kept in a named reference because this field needs a change callback as well as its place in
  // the form.
  auto& nickname =
      field(rt, &registerArea, "UsernameRegisterField", "Kullanıcı Adı", engine::ContentType::Standard, -470);
  // A new nickname needs a new check: the cached answer was for the old one.
  nickname.onValueChanged = [&form](const std::string&) { form.ResetNicknameCheck(); };
  form.usernameRegisterField = &nickname;
  form.emailRegisterField =
      &field(rt, &registerArea, "EmailRegisterField", "E-posta", engine::ContentType::Email, -320);
  form.passwordRegisterField =
      &field(rt, &registerArea, "PasswordRegisterField", "Şifre", engine::ContentType::Password, -170);
  form.referenceCodeRegisterField =
      &field(rt, &registerArea, "ReferenceCodeRegisterField", "Referans Kodu (isteğe bağlı)",
             engine::ContentType::Standard, -20);
  button(rt, &registerArea, "RegisterButton", "Kayıt Ol", {0, 160}, {kControlWidth, 150}, kPrimaryButton,
         kDarkText, [&form] { form.RegisterButton(); });
  form.statusRegisterText =
      &label(rt, &registerArea, "StatusRegisterText", "", {0, 340}, 44, kStatusClearedColor, 200);
  button(
      rt, &registerArea, "ToLoginAreaButton", "Hesabın var mı? Giriş Yap", {0, 600}, {kControlWidth, 120},
      kLinkButton, kLightText, [&screens] { screens.BackToLoginAreaButton(); }, kLinkFontSize);

  // New-password area: a code is mailed to the address, then typed with the new password.
  Object& resetArea = place(rt, &canvas, "ResetArea", {0, 40}, {960, 1500});
  resetArea.add<engine::Image>().color = kPanel;
  label(rt, &resetArea, "ResetTitleText", "Şifremi Unuttum", {0, -640}, 70, kLightText);
  // Opening this area copies the e-mail typed for the sign-in into this field, provided the field
  // is still empty.
  form.resetEmailField =
      &field(rt, &resetArea, "ResetEmailField", "E-posta", engine::ContentType::Email, -470);
  // First of two steps in the same area: this one asks for the code, and the button further down
  // sends the code with the new password. The area stays open between them, so the code can be
  // typed where it was requested.
  button(rt, &resetArea, "SendResetCodeButton", "Kod Gönder", {0, -320}, {kControlWidth, 130}, kLinkButton,
         kLightText, [&form] { form.SendResetCodeButton(); });
  form.resetCodeField =
      &field(rt, &resetArea, "ResetCodeField", "6 Haneli Kod", engine::ContentType::Standard, -150);
  form.resetPasswordField =
      &field(rt, &resetArea, "ResetPasswordField", "Yeni Şifre", engine::ContentType::Password, 0);
  button(rt, &resetArea, "ResetPasswordButton", "Şifreyi Değiştir", {0, 160}, {kControlWidth, 150},
         kPrimaryButton, kDarkText, [&form] { form.ResetPasswordButton(); });
  form.statusResetText =
      &label(rt, &resetArea, "StatusResetText", "", {0, 340}, 44, kStatusClearedColor, 200);
  button(
      rt, &resetArea, "ResetToLoginAreaButton", "Giriş Yap'a Dön", {0, 600}, {kControlWidth, 120},
      kLinkButton, kLightText, [&screens] { screens.BackToLoginAreaButton(); }, kLinkFontSize);

  // The games open this scene from their sign-up buttons, so the sign-up area comes first.
  loginArea.setActive(false);
  // The areas share the offset {0, 40} and would be drawn over one another, so just the sign-up
  // area is left active.
  resetArea.setActive(false);
  // The switching methods show and hide the areas through these references. Without them a switch
  // would still clear the status line but leave the visible area as it was.
  screens.resetArea = &resetArea;
  screens.loginArea = &loginArea;
  screens.registerArea = &registerArea;
  screens.gameManager = manager;
}

}  // namespace account
