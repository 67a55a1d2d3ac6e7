/*
 * Drives the sign-up and sign-in forms of a launched app with input that must fail, then checks
 * the message shown, the log, the absent sign-in flag and the scene the player stays in. SetUp
 * first puts two accounts in the cloud from other devices, so the rows about a taken address and a
 * wrong password meet real accounts. The last two tests need no app: they call the functions that
 * turn an error code into text directly.
 */
#include <gtest/gtest.h>

#include "tests/account/account_process.h"
#include "tests/support/temp_folder.h"

namespace account::test {
namespace {

enum class Form { SignUp, SignIn };

struct Case {
  const char* cause;
  Form form;
  std::string email;
  std::string password;  // as the player types it
  std::string status;
  bool cloudUnavailable = false;
};

// Each row fails for a real reason the service finds; the app only maps the service's error.
class AuthErrorTest : public AccountTest {
 protected:
  void SetUp() override {
    registerElsewhere("Kartal", "kartal@example.org");
    // An account with a password of its own.
    auto old = startProcess({}, "old-release");
    // Stays empty until the callback runs, so the assertion below also fails when no answer came
    // at all.
    std::optional<platform::AuthResult> created;
    // The "wrong password" row signs in to this address with kPlayerPassword, which is not the
    // password set here.
    old->auth.createAccount("eski@example.org", "Old-pass1",
                            [&](const platform::AuthResult& r) { created = r; });
    old->settle();
    ASSERT_TRUE(created && created->ok());
  }
};

TEST_F(AuthErrorTest, EachFailureShowsTheMessageOfItsForm) {
  const Case cases[] = {
      {"empty e-mail", Form::SignUp, "", kPlayerPassword, "Email Giriniz"},
      {"empty password", Form::SignUp, "yeni@example.org", "", "Şifre Giriniz"},
      {"short password", Form::SignUp, "yeni@example.org", "abc12", "Güçsüz Şifre"},
      {"e-mail taken", Form::SignUp, "kartal@example.org", kPlayerPassword, "Email Zaten Kullanılıyor"},
      {"not an address", Form::SignUp, "yeni.example.org", kPlayerPassword, "Geçersiz Email"},
      {"empty e-mail", Form::SignIn, "", kPlayerPassword, "Email Giriniz"},
      {"empty password", Form::SignIn, "kartal@example.org", "", "Şifre Giriniz"},
      {"not an address", Form::SignIn, "kartal.example.org", kPlayerPassword, "Geçersiz Email"},
      {"no account", Form::SignIn, "kimse@example.org", kPlayerPassword, "Hesap mevcut değil"},
      {"wrong password", Form::SignIn, "eski@example.org", kPlayerPassword, "Yanlış Şifre"},
      {"cloud unavailable", Form::SignIn, "kartal@example.org", kPlayerPassword, "Giriş Başarısız!", true},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form == Form::SignUp ? "sign-up: " : "sign-in: ") + c.cause);
    // Declared before the app so that the folder outlives it: locals are destroyed in reverse
    // order.
    testing_support::TempFolder brokenCloud;
    // For the unavailable cloud the path names a plain file, so no cloud folder can be opened
    // there. The other rows share the cloud that SetUp filled.
    const std::filesystem::path cloud = c.cloudUnavailable ? brokenCloud.path() / "a-file" : cloudFolder();
    if (c.cloudUnavailable) testing_support::writeBytes(cloud, "not a folder");
    // row goes up here, so the first case runs on device-0 and signs up as Oyuncu1. A folder per
    // case keeps settings left by one from reaching the next.
    AppProcess app(cloud, folder.path() / ("device-" + std::to_string(row++)), config);
    app.launch();

    if (c.form == Form::SignUp) {
      app.signUp("Oyuncu" + std::to_string(row), c.email, "", c.password);
      app.settle();
      EXPECT_EQ(app.registerStatus(), c.status);
    } else {
      app.signIn(c.email, c.password);
      app.settle();
      EXPECT_EQ(app.loginStatus(), c.status);
    }
    EXPECT_TRUE(app.logged("Failed to register task with"));
    EXPECT_FALSE(app.runtime.settings().hasKey("LoggedIn"));
    EXPECT_EQ(app.runtime.activeSceneName(), "Login");
    // An empty string is part of any text, so only a typed password can be looked for in the log.
    if (!c.password.empty()) {
      EXPECT_FALSE(app.logged(c.password));
    }
  }
}

TEST(AuthErrorText, CodesWithoutAMessageOfTheirOwnGetTheGeneralOne) {
  // 8 and 23 have messages only at sign-up.
  EXPECT_EQ(registerFailureText(1), "Kayıt Başarısız!");
  EXPECT_EQ(loginFailureText(8), "Giriş Başarısız!");
  EXPECT_EQ(loginFailureText(23), "Giriş Başarısız!");
  EXPECT_EQ(loginFailureText(1), "Giriş Başarısız!");
}

TEST(AuthErrorText, TheServersAttemptLimitHasItsOwnMessageInBothForms) {
  EXPECT_EQ(loginFailureText(17), "Çok Fazla Deneme, Lütfen Biraz Bekleyin");
  EXPECT_EQ(registerFailureText(17), "Çok Fazla Deneme, Lütfen Biraz Bekleyin");
}

}  // namespace
}  // namespace account::test
