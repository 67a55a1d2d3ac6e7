#include <gtest/gtest.h>

#include "tests/account/account_process.h"

namespace account::test {
namespace {

using platform::Document;

const Document* findDocument(const std::vector<Document>& documents, const std::string& id) {
  for (const Document& document : documents) {
    if (document.id == id) return &document;
  }
  return nullptr;
}

int usersQueries(const platform::ScriptedDocumentStore& store) {
  int count = 0;
  for (const platform::Query& query : store.queries()) count += query.collection == "users" ? 1 : 0;
  return count;
}

// "currentGame" 2 opens no menu after sign-in, so the sign-in scene and its labels stay.
void stayOnSignInScene(AppProcess& app) {
  app.runtime.settings().setInt("currentGame", 2);
}

TEST_F(AccountTest, FreeNicknameSignsUpAndInWithOnePress) {
  auto app = startProcess({}, "phone", stayOnSignInScene);
  app->signUp("Kartal", "kartal@example.org", "REF42");
  // The first press only asks whether the nickname is free; nothing else has happened yet.
  EXPECT_TRUE(app->cloudDocuments("users").empty());
  app->settle();

  EXPECT_EQ(app->registerStatus(), "Kayıt Başarılı!");
  EXPECT_EQ(app->form().statusRegisterText->color, kStatusSuccessColor);
  EXPECT_EQ(app->loginStatus(), "Tebrikler, yarışmaya katıldınız. En yüksek skoru elde edin!");
  EXPECT_EQ(app->form().statusLoginText->color, kStatusSuccessColor);
  EXPECT_TRUE(app->logged("User signed in successfully: Kartal (kartal@example.org)"));

  const auto users = app->cloudDocuments("users");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].id, "Kartal");
  ASSERT_EQ(users[0].fields.size(), 5u);
  EXPECT_EQ(users[0].fields[0], (platform::Field{"email", std::string("kartal@example.org")}));
  EXPECT_EQ(users[0].fields[1], (platform::Field{"nickname", std::string("Kartal")}));
  EXPECT_EQ(users[0].fields[2], (platform::Field{"userid", std::string("device-7")}));
  EXPECT_EQ(users[0].fields[3], (platform::Field{"referencecode", std::string("REF42")}));
  EXPECT_EQ(users[0].fields[4].name, "regtime");
  EXPECT_TRUE(std::holds_alternative<platform::Timestamp>(users[0].fields[4].value));
  EXPECT_TRUE(app->logged("Kullanıcı oluşturuldu Kartal"));

  base::Settings& settings = app->runtime.settings();
  EXPECT_EQ(settings.getString("username"), "Kartal");
  EXPECT_EQ(settings.getString("email"), "kartal@example.org");
  EXPECT_EQ(settings.getInt("LoggedIn"), 1);
  EXPECT_EQ(app->tracking.tokens(),
            (std::vector<std::string>{config.signUpEventToken, config.signInEventToken}));
  EXPECT_EQ(app->push.record().email, "kartal@example.org");
  EXPECT_EQ(app->device.feedback(), (std::vector<platform::Feedback>{platform::Feedback::HapticSuccess}));
  EXPECT_FALSE(app->logged(kPlayerPassword));
}

TEST_F(AccountTest, SignUpWithoutReferenceCodeStoresNullAndOpensTheMenu) {
  auto app = startProcess();
  app->signUp("Serce", "serce@example.org");
  app->settle();

  EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
  const auto users = app->cloudDocuments("users");
  ASSERT_EQ(users.size(), 1u);
  const platform::Value* code = users[0].find("referencecode");
  ASSERT_NE(code, nullptr);
  EXPECT_TRUE(std::holds_alternative<platform::Null>(*code));
}

// Closing the screen while the cloud creates the account would leave an account without its
// nickname and user record, and a device signed in without a nickname for good: the close waits
// for the sign-up (and the sign-in it leads to) to end, then opens the menu.
TEST_F(AccountTest, ClosingTheScreenDuringASignUpWaitsForItToFinish) {
  auto app = startProcess();
  app->signUp("Kartal", "kartal@example.org");
  while (!app->form().waitingForTheCloud() && app->runtime.frameCount() < 600) app->harness.frames(1);
  ASSERT_TRUE(app->form().waitingForTheCloud());
  ASSERT_TRUE(app->harness.press("CloseButton"));
  EXPECT_TRUE(app->logged("closes once the cloud has answered"));
  app->settle();

  EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
  EXPECT_EQ(app->runtime.settings().getString("username"), "Kartal");
  EXPECT_EQ(app->runtime.settings().getInt("LoggedIn"), 1);
  EXPECT_NE(findDocument(app->cloudDocuments("users"), "Kartal"), nullptr);
  ASSERT_TRUE(app->auth.currentAccount());
  EXPECT_EQ(app->auth.currentAccount()->displayName, "Kartal");
}

// A failed sign-up closes the screen as asked, once its answer is in.
TEST_F(AccountTest, AScreenClosedDuringAFailedSignUpClosesWhenTheAnswerComes) {
  registerElsewhere("Kartal", "kartal@example.org");
  auto app = startProcess();
  app->signUp("Baykus", "kartal@example.org");
  while (!app->form().waitingForTheCloud() && app->runtime.frameCount() < 600) app->harness.frames(1);
  ASSERT_TRUE(app->form().waitingForTheCloud());
  ASSERT_TRUE(app->harness.press("CloseButton"));
  app->settle();
  EXPECT_EQ(app->runtime.activeSceneName(), "MainMenu");
  EXPECT_FALSE(app->runtime.settings().hasKey("LoggedIn"));
}

TEST_F(AccountTest, TakenNicknameBlocksUntilTheNicknameChanges) {
  registerElsewhere("Kartal", "kartal@example.org");
  auto app = startProcess({}, "phone", stayOnSignInScene);
  app->signUp("Kartal", "ikinci@example.org");
  app->settle();
  EXPECT_EQ(app->registerStatus(), "Kullanıcı adı alındı");
  EXPECT_TRUE(app->logged("Bu nickname kayıtlı : Kartal"));

  // The cached answer keeps refusing without asking the cloud again.
  app->runtime.log().clear();
  ASSERT_TRUE(app->harness.press("RegisterButton"));
  app->settle();
  EXPECT_TRUE(app->logged("bu kullanıcı adı alındı kayıt yapılamıyor"));
  EXPECT_FALSE(app->logged("Bu nickname kayıtlı"));
  EXPECT_FALSE(app->runtime.settings().hasKey("LoggedIn"));
  EXPECT_EQ(app->cloudDocuments("users").size(), 1u);

  // Typing a new nickname forgets the answer; one that differs only in case is the same name,
  // taken too, and another name is free.
  ASSERT_TRUE(app->harness.type("UsernameRegisterField", "KARTAL"));
  ASSERT_TRUE(app->harness.press("RegisterButton"));
  app->settle();
  EXPECT_EQ(app->registerStatus(), "Kullanıcı adı alındı");
  ASSERT_TRUE(app->harness.type("UsernameRegisterField", "Kartal2"));
  ASSERT_TRUE(app->harness.press("RegisterButton"));
  app->settle();
  EXPECT_EQ(app->registerStatus(), "Kayıt Başarılı!");
  EXPECT_NE(findDocument(app->cloudDocuments("users"), "Kartal2"), nullptr);
}

TEST_F(AccountTest, FailedNicknameQueryShowsServerErrorAndBlocksUntilReset) {
  auto app = startProcess({.store = StoreKind::Scripted}, "phone", stayOnSignInScene);
  platform::ScriptedDocumentStore& store = *app->scriptedStore;
  store.queueQueryResult({{}, "network down"});
  app->signUp("Kartal", "kartal@example.org");
  app->settle();
  EXPECT_EQ(app->registerStatus(), "Sunucu hatası");
  EXPECT_TRUE(app->logged("Kullanıcı bulunamadı sorgu gerçekleşemedi network down"));
  EXPECT_EQ(usersQueries(store), 1);

  ASSERT_TRUE(app->harness.press("RegisterButton"));
  app->settle();
  EXPECT_EQ(usersQueries(store), 1);
  EXPECT_TRUE(app->logged("bu kullanıcı adı alındı kayıt yapılamıyor"));
  EXPECT_TRUE(store.writes().empty());
  EXPECT_FALSE(app->runtime.settings().hasKey("LoggedIn"));

  app->form().ResetNicknameCheck();
  ASSERT_TRUE(app->harness.press("RegisterButton"));
  app->settle();
  EXPECT_EQ(usersQueries(store), 2);
  EXPECT_EQ(app->registerStatus(), "Kayıt Başarılı!");
  ASSERT_FALSE(store.writes().empty());
  EXPECT_EQ(store.writes()[0].collection, "users");
  EXPECT_EQ(store.writes()[0].id, "Kartal");
}

TEST_F(AccountTest, AnAnswerForAnEarlierNicknameIsIgnored) {
  auto app = startProcess({.store = StoreKind::Scripted}, "phone", stayOnSignInScene);
  platform::ScriptedDocumentStore& store = *app->scriptedStore;
  store.completions().hold();
  app->signUp("Kartal", "kartal@example.org");
  // The player changes the nickname while the check is on its way; its "free" answer is for
  // the old nickname and must not start a sign-up with the new one.
  ASSERT_TRUE(app->harness.type("UsernameRegisterField", "Baykus"));
  store.completions().releaseAll();
  app->settle();
  EXPECT_TRUE(store.writes().empty());
  EXPECT_FALSE(app->runtime.settings().hasKey("LoggedIn"));
  EXPECT_FALSE(app->store().queryFinished);
}

TEST_F(AccountTest, NicknameRulesAreCheckedBeforeTheCloudIsAsked) {
  struct Case {
    std::string nickname;
    std::string status;
  };
  const std::string length = "Kullanıcı Adı 4-16 Karakter Uzunluğunda Olmalıdır.";
  const std::string invalid = "Kullanıcı Adı Geçersiz Karakter İçeriyor";
  const Case cases[] = {
      {"", "Kullanıcı Adı Giriniz"},
      {"abc", length},
      {"ğüş", length},  // three characters in six bytes
      {"a/b", length},  // the length rule comes first
      {"abcdefghijklmnopq", length},
      {"ab/cd", invalid},
      {"ab\tcd", invalid},
      {"abcd", "Kayıt Başarılı!"},
      {"abcdefghijklmnop", "Kayıt Başarılı!"},
      {"çığır", "Kayıt Başarılı!"},
  };
  auto app = startProcess({}, "phone", stayOnSignInScene);
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("nickname '" + c.nickname + "'");
    app->signUp(c.nickname, "player" + std::to_string(i) + "@example.org");
    app->settle();
    EXPECT_EQ(app->registerStatus(), c.status);
    if (c.status == "Kayıt Başarılı!") ++accepted;
    EXPECT_EQ(app->cloudDocuments("users").size(), accepted);
  }
  // A refused nickname created no account: its e-mail address is unknown to the service.
  app->signIn("player5@example.org");
  app->settle();
  EXPECT_EQ(app->loginStatus(), "Hesap mevcut değil");
}

}  // namespace
}  // namespace account::test
