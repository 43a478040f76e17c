// The contact form of the About panel end to end: the title fixture posts to the reference contact
// server started here on a free loopback port, and the status line shows the outcome.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/world.hpp"
#include "engine/sys/settings.hpp"
#include "engine/sys/system.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/com_obj.hpp"
#include "game/title/title_mgr.hpp"
#include "support/contact_server.hpp"
#include "support/harness.hpp"

namespace {

namespace fs = std::filesystem;
namespace settings = engine::settings;
using game::ComObj;
using game::TitleMgr;
using testing_support::ContactServer;
using testing_support::Harness;
using Clock = std::chrono::steady_clock;

std::string title_content() { return testing_support::fixtures_dir() + "/title"; }

// A loopback port that nobody listens on: bound, read back and released.
int closed_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

const std::string kAbout = "MainCanvas/AboutUsPanel/";

// The title fixture with the About panel open, its service at `base_url`.
class ContactForm {
 public:
  explicit ContactForm(const std::string& base_url, const std::string& reachable = "true")
      : h_(title_content(), "Title", 540, 960) {
    // The service address is taken when the common object is made: start the scene again under
    // the settings of this test.
    settings::set(settings::kWebBaseUrl, base_url);
    settings::set(settings::kNetReachable, reachable);
    engine::World::get().clear();
    engine::World::get().load_scene_now("Title");
    h_.frames(1);
    EXPECT_EQ(h_.tap("MainCanvas/MyPanel/AboutUsButton"), "");
    h_.frames(20);
  }

  Harness& harness() { return h_; }
  ComObj& com() { return *ComObj::singleton; }
  engine::InputField& mail() { return *h_.find(kAbout + "Abo_InputField_ContactMail")->get<engine::InputField>(); }
  engine::InputField& msg() { return *h_.find(kAbout + "Abo_InputField_ContactMsg")->get<engine::InputField>(); }
  const std::string& status() { return h_.find(kAbout + "Abo_Text_Contact")->get<engine::Text>()->text; }
  bool waiting_shown() {
    return engine::World::get().find_any("WaitingPanel")->get<engine::Animator>()->get_bool("isShow");
  }

  // Types both fields and taps the send button as a player would.
  void type_and_send(const std::string& mail_text, const std::string& msg_text) {
    mail().set_text(mail_text);
    msg().set_text(msg_text);
    EXPECT_EQ(h_.tap(kAbout + "Abo_Button_Send"), "");
  }

  // Runs frames, giving the network real time between them, until the wait is over. Returns the
  // number of frames it took.
  int run_out_the_wait(int limit = 5000) {
    int n = 0;
    while (com().pu_waitTimeCount_inst13 > 0 && n < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      h_.frames(1);
      ++n;
    }
    return n;
  }

 private:
  Harness h_;
};

TEST(TitleContact, MessageIsSentAndStoredAsTyped) {
  ContactServer server;
  ASSERT_TRUE(server.running()) << "reference server " << testing_support::contact_server_binary();
  ContactForm form(server.base_url());
  form.harness().log_lines();

  const std::string mail = "player@example.com";
  const std::string msg = "Hello, the \"red\" box\nwon't open \\ `why`? 箱が開かない";
  form.type_and_send(mail, msg);
  // The send starts in the frame of the tap: status cleared, waiting panel up, wait running.
  EXPECT_EQ(form.status(), "");
  EXPECT_TRUE(form.waiting_shown());
  EXPECT_EQ(form.com().pu_webreqjson_inst13.sts, -1);
  EXPECT_LT(form.com().pu_waitTimeCount_inst13, form.com().pu_waitTimeCount_org);
  // The About panel holds game time at 0; the wait goes on regardless.
  EXPECT_EQ(engine::time::scale(), 0);

  form.run_out_the_wait();
  EXPECT_EQ(form.status(), "Sent a Message");
  EXPECT_EQ(form.com().pu_webreqjson_inst13.sts, 0);
  EXPECT_EQ(form.com().pu_waitTimeCount_inst13, 0);
  EXPECT_FALSE(form.waiting_shown());
  EXPECT_EQ(form.msg().text(), "");
  EXPECT_EQ(form.mail().text(), mail);

  const auto rows = server.messages();
  ASSERT_EQ(rows.size(), 1u);
  const auto& row = rows[0];
  EXPECT_EQ(row["gameid"], "QZMRLT35");
  EXPECT_EQ(row["mladr"], mail);
  EXPECT_EQ(row["msg"], "Hello%2C the %22red%22 box<br>won%27t open %5C %60why%60? 箱が開かない");
  EXPECT_EQ(row["uniid"], form.com().pu_myuniid);
  EXPECT_EQ(row["uniid"], game::Enc::EncryptString(engine::sys::device_id()));
  EXPECT_EQ(row["dev"], engine::sys::device_name());
  EXPECT_EQ(row["os"], engine::sys::os_text());
  EXPECT_EQ(row["apriver"], engine::sys::product_name() + " Ver:" + engine::sys::version_text());

  for (const std::string& line : form.harness().log_lines()) {
    EXPECT_EQ(line.find(mail), std::string::npos) << line;
    EXPECT_EQ(line.find("箱が開かない"), std::string::npos) << line;
  }
}

// What the server answers, and what the player then reads.
struct ReplyCase {
  const char* name;
  std::vector<std::string> server_switches;
  const char* status;
  int sts;
};

class TitleContactReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(TitleContactReply, StatusLineFollowsTheReply) {
  const ReplyCase& c = GetParam();
  ContactServer server(c.server_switches);
  ASSERT_TRUE(server.running());
  ContactForm form(server.base_url());
  // A wait of 200 frames: ample for a loopback reply, short for the test.
  settings::set(settings::kFixedStep, "0.1");
  form.type_and_send("a@b.example", "hi");
  form.run_out_the_wait();
  EXPECT_EQ(form.status(), std::string(c.status));
  EXPECT_EQ(form.com().pu_webreqjson_inst13.sts, c.sts);
  EXPECT_FALSE(form.waiting_shown());
  EXPECT_TRUE(server.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Title, TitleContactReply,
    ::testing::Values(ReplyCase{"Refused", {"--refuse"}, "Time Over!!", -9},
                      ReplyCase{"NotJson", {"--reply-raw", "Thank you!"}, "Time Over!!", -1},
                      ReplyCase{"JsonNotAnObject", {"--reply-raw", "[0]"}, "Time Over!!", -1},
                      ReplyCase{"OtherSts", {"--reply-raw", R"({"sts":3})"}, "Time Over!!", 3},
                      ReplyCase{"StsBeyondInt", {"--reply-raw", R"({"sts":4294967296})"}, "Time Over!!", -1},
                      ReplyCase{"StsAsText", {"--reply-raw", R"({"sts":"0"})"}, "Time Over!!", -1},
                      ReplyCase{"Accepted", {"--reply-raw", R"({"sts":0,"id":12})"}, "Sent a Message", 0},
                      ReplyCase{"NoSts", {"--reply-raw", R"({"id":12})"}, "Sent a Message", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TitleContact, ServerDownRunsOutTheWait) {
  ContactForm form("http://127.0.0.1:" + std::to_string(closed_port()));
  settings::set(settings::kFixedStep, "0.1");
  form.type_and_send("a@b.example", "hi");
  const int frames = form.run_out_the_wait();
  EXPECT_EQ(form.status(), "Time Over!!");
  EXPECT_EQ(form.com().pu_webreqjson_inst13.sts, -9);
  // The refusal came at once; the player still waits the whole 20 / 0.1 frames.
  EXPECT_GE(frames, 195);
  EXPECT_EQ(form.msg().text(), "hi");
}

TEST(TitleContact, NoNetworkSendsNothing) {
  ContactServer server;
  ASSERT_TRUE(server.running());
  ContactForm form(server.base_url(), "false");
  form.type_and_send("a@b.example", "hi");
  EXPECT_EQ(form.status(), "No Internet Connection");
  EXPECT_EQ(form.com().pu_webreqjson_inst13.sts, -999);
  EXPECT_EQ(form.com().pu_waitTimeCount_inst13, 0);
  EXPECT_FALSE(form.waiting_shown());
  form.harness().frames(30);
  EXPECT_TRUE(server.messages().empty());
}

TEST(TitleContact, EmptyFieldsAreRefusedAtOnce) {
  ContactForm form("http://127.0.0.1:" + std::to_string(closed_port()));
  for (auto [mail, msg] : {std::pair{"", "hi"}, std::pair{"a@b.example", ""}, std::pair{"", ""}}) {
    form.type_and_send(mail, msg);
    EXPECT_EQ(form.status(), "Input MailAddr. & Msg.") << mail << "|" << msg;
    EXPECT_EQ(form.com().pu_waitTimeCount_inst13, 0);
    EXPECT_FALSE(form.waiting_shown());
  }
}

TEST(TitleContact, SecondPressAndClosingThePanelDuringAWaitChangeNothing) {
  ContactServer server;
  ASSERT_TRUE(server.running());
  ContactForm form(server.base_url());
  form.type_and_send("a@b.example", "first");
  const float counter = form.com().pu_waitTimeCount_inst13;
  ASSERT_GT(counter, 0);
  form.harness().find(kAbout + "Abo_Text_Contact")->get<engine::Text>()->text = "marker";
  // The waiting panel covers the form, so the press comes straight to the handler.
  TitleMgr::singleton->Button_AboutUs_MsgSend();
  EXPECT_EQ(form.com().pu_waitTimeCount_inst13, counter);
  EXPECT_EQ(form.status(), "marker");

  // Closing the About panel does not stop the send; the form is updated behind it.
  TitleMgr::singleton->Button_AboutUsExit();
  form.run_out_the_wait();
  EXPECT_EQ(form.status(), "Sent a Message");
  EXPECT_EQ(server.messages().size(), 1u);
}

struct EncodingCase {
  const char* typed;
  const char* sent;
};

class TitleContactEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TitleContactEncoding, ReplacesTheCharactersTheServiceCannotTake) {
  EXPECT_EQ(ComObj::lo_encodingForCGI(GetParam().typed), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Title, TitleContactEncoding,
                         ::testing::Values(EncodingCase{"a\nb\n", "a<br>b<br>"}, EncodingCase{"\r\n", "\r<br>"},
                                           EncodingCase{"\"q\" 'a' ,", "%22q%22 %27a%27 %2C"},
                                           EncodingCase{"\\`", "%5C%60"}, EncodingCase{"100% <b>&", "100% <b>&"},
                                           EncodingCase{"Grüße 箱", "Grüße 箱"}, EncodingCase{"", ""}));

}  // namespace

namespace {

// A million typed characters once took gigabytes and seconds a frame to draw; the field keeps
// what the service takes, and a full field of the widest characters is still accepted and stored.
TEST(TitleContact, TheMessageFieldHoldsWhatTheServiceTakes) {
  ContactServer server;
  ASSERT_TRUE(server.running());
  ContactForm form(server.base_url());
  form.msg().set_text(std::string(1000000, 'a'));
  EXPECT_EQ(form.msg().text().size(), engine::InputField::kDefaultCharacterLimit);

  std::string widest;
  for (std::size_t i = 0; i < engine::InputField::kDefaultCharacterLimit; ++i)
    widest += i % 2 ? "\xF0\x9F\x94\x91" : "\n";
  form.type_and_send("player@example.com", widest + "cut off");
  form.run_out_the_wait();
  EXPECT_EQ(form.status(), "Sent a Message");
  ASSERT_EQ(server.messages().size(), 1u);
}

}  // namespace
