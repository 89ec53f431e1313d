/*
 * Checks the fleet command's dashboard from outside, through its HTTP API and, where chromium is
 * installed, in a headless browser. The fixture starts the broker and the collector; scripted
 * stations then publish through the broker, and the tests read the result back as JSON or as a
 * page. Most tests call StartStations and then Settled, because exact counts and states hold only
 * once the records are archived and the silent station has gone stale. A background thread keeps
 * one station live until TearDown clears the shared flag and joins it.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <tuple>

#include "CliProcess.h"
#include "Eventually.h"
#include "FleetTestStation.h"
#include "HttpGet.h"
#include "MosquittoBroker.h"
#include "limits/JsonReader.h"

namespace quorvant::mqtt {
namespace {

using test::CliProcess;
using test::Eventually;
using test::HttpAnswer;
using test::MosquittoBroker;

const std::string kPrefix = "quorvant/v1";
const std::string kToken = "0123456789abcdef0123456789abcdef";
const std::string kLive = "Bühne 舞台 Å";
const std::string kQuiet = "Straße";
const std::string kOffline = "Nord";
// kLive as a URL path segment.
const std::string kLiveEncoded = "B%C3%BChne%20%E8%88%9E%E5%8F%B0%20%C3%85";
// 2023-11-14T22:13:20 UTC. Record i of a station is stamped this plus i + 1 seconds, so the first
// is 1'700'000'001 and the 30th falls at 22:13:50.
constexpr std::uint32_t kLogStart = 1'700'000'000;

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

HttpAnswer Get(int port, const std::string& target, const std::string& token = kToken)
{
    return test::HttpGet(port, target, token);
}

// The failure is only recorded and the value is returned all the same. Stations() is polled
// through this, so a single answer that does not parse fails the test even if a later poll
// succeeds.
JsonValue Parsed(const std::string& text)
{
    JsonValue value;
    std::string error;
    EXPECT_TRUE(ParseJson(text, value, error)) << error << ": " << text;
    return value;
}

// The result points into stations, so that value must be kept in a variable while the pointer is
// used. An unknown name gives null, which Text and Number accept.
const JsonValue* StationIn(const JsonValue& stations, const std::string& name)
{
    for (const JsonValue& station : stations.items) {
        const JsonValue* field = station.Member("name");
        if (field != nullptr && field->text == name) {
            return &station;
        }
    }
    return nullptr;
}

// A null object, a missing key and a member of another kind all read as an empty string, so a
// lookup can be chained onto StationIn while a station is still unknown.
std::string Text(const JsonValue* object, const char* key)
{
    const JsonValue* member = object != nullptr ? object->Member(key) : nullptr;
    return member != nullptr && member->kind == JsonValue::Kind::String ? member->text : "";
}

double Number(const JsonValue* object, const char* key)
{
    const JsonValue* member = object != nullptr ? object->Member(key) : nullptr;
    return member != nullptr && member->kind == JsonValue::Kind::Number ? member->number : -1.0;
}

// A broker, `quorvant-cli fleet --serve` with stations stale after 3 s, and three stations: one
// that keeps publishing, one that published once and fell silent, one that said it is offline.
class FleetDashboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorvant-dashboard-XXXXXX";
        m_folder = mkdtemp(pattern);
        ASSERT_TRUE(m_broker.Running()) << m_broker.Error();
        const std::string tokenFile = m_folder + "/token";
        std::ofstream(tokenFile) << kToken << "\n";
        chmod(tokenFile.c_str(), 0600);
        m_fleet = std::make_unique<CliProcess>(
            std::vector<std::string>{"fleet", "--broker", m_broker.Url(), "--archive",
                                     m_folder + "/archive", "--serve", "127.0.0.1:0",
                                     "--serve-token-file", tokenFile, "--stale-after", "3"},
            m_folder + "/fleet.err", std::map<std::string, std::string>{}, m_folder + "/fleet.out");
        std::smatch match;
        ASSERT_TRUE(Eventually(
            [&] {
                const std::string out = ReadAll(m_folder + "/fleet.out");
                return std::regex_search(out, match,
                                         std::regex("dashboard at http://127.0.0.1:(\\d+)/\n")) &&
                       out.find("fleet: archiving") != std::string::npos;
            },
            10))
            << ReadAll(m_folder + "/fleet.err");
        m_port = std::stoi(match[1]);
    }
    void TearDown() override
    {
        // The flag must fall before the join, or the publisher would loop for ever; and the join
        // must come before the station it publishes through is destroyed. A test that never
        // started the thread has nothing to join.
        m_publishing = false;
        if (m_publisher.joinable()) {
            m_publisher.join();
        }
        // Null when SetUp stopped at the broker check, as TearDown runs even then. Otherwise each
        // test also checks here that the collector exits cleanly on SIGTERM.
        if (m_fleet) {
            EXPECT_EQ(m_fleet->Signal(SIGTERM), 0) << ReadAll(m_folder + "/fleet.err");
        }
        std::filesystem::remove_all(m_folder);
    }

    // The live station publishes `records` records and then a live reading four times a second;
    // the quiet one publishes three records and nothing after; the offline one says so.
    void StartStations(std::size_t records)
    {
        m_live = std::make_unique<test::FleetTestStation>(kPrefix, kLive, kLogStart, records);
        m_quiet = std::make_unique<test::FleetTestStation>(kPrefix, kQuiet, kLogStart, 3);
        m_offline = std::make_unique<test::FleetTestStation>(kPrefix, kOffline, kLogStart, 1);
        ASSERT_TRUE(m_live->Start(m_broker.Url()) && m_quiet->Start(m_broker.Url()) &&
                    m_offline->Start(m_broker.Url()));
        ASSERT_TRUE(m_live->PublishRecords(0, records) && m_quiet->PublishRecords(0, 3) &&
                    m_offline->PublishRecords(0, 1));
        ASSERT_TRUE(m_offline->Publish("availability", "offline", true));
        // As a station's profile raises them: one rule over its limit, one near it.
        ASSERT_TRUE(m_live->Publish(
            "status",
            R"({"log":{"running":true},"alarms":[{"rule":"LAeq 15 min","value":101.2,)"
            R"("limit":100,"state":"open","since":1700000010},{"rule":"LCpeak","value":)"
            R"(133.5,"limit":135,"state":"warning","since":1700000020}],"health":null})",
            true));
        m_publisher = std::thread([this] {
            // Twelve readings fit into the 3 s after which a station counts as stale, so a few
            // late ones do not grey the live station.
            while (m_publishing) {
                m_live->Publish("live", R"({"level":71.5,"leq":68.25,"lmax":80.5})", false, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        });
    }

    JsonValue Stations() { return Parsed(Get(m_port, "/api/v1/stations").body); }
    // Until the quiet station has been silent past --stale-after and the live one's records
    // are all durable.
    bool Settled(std::size_t records)
    {
        return Eventually(
            [&] {
                const JsonValue stations = Stations();
                const JsonValue* live = StationIn(stations, kLive);
                return Text(StationIn(stations, kQuiet), "state") == "stale" &&
                       Number(live, "records_archived") == static_cast<double>(records);
            },
            20);
    }

    std::string m_folder;
    // Members are destroyed in reverse order, so the stations and the collector go before the
    // broker they are connected to.
    MosquittoBroker m_broker;
    std::unique_ptr<CliProcess> m_fleet;
    int m_port = 0;
    std::unique_ptr<test::FleetTestStation> m_live;
    std::unique_ptr<test::FleetTestStation> m_quiet;
    std::unique_ptr<test::FleetTestStation> m_offline;
    std::atomic<bool> m_publishing{true};
    std::thread m_publisher;
};

TEST_F(FleetDashboardTest, TheApiTellsEachStationsStateValuesAndArchivedLogs)
{
    StartStations(30);
    ASSERT_TRUE(Settled(30)) << Get(m_port, "/api/v1/stations").body;
    const JsonValue stations = Stations();
    ASSERT_EQ(stations.items.size(), 3u);

    const JsonValue* live = StationIn(stations, kLive);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(Text(live, "state"), "live");
    EXPECT_TRUE(live->Member("online")->boolean);
    // These three values are exact in binary, so plain equality holds after the trip through JSON.
    EXPECT_EQ(Number(live, "level"), 71.5);
    EXPECT_EQ(Number(live, "leq"), 68.25);
    EXPECT_EQ(Number(live, "lafmax"), 80.5);
    // The newest record's own time: the log's start plus its 30th second.
    EXPECT_EQ(Text(live, "last_record_utc"), "2023-11-14T22:13:50Z");
    EXPECT_GT(Number(live, "last_record_age_s"), 0.0);
    const JsonValue* logs = live->Member("logs");
    ASSERT_TRUE(logs != nullptr && logs->items.size() == 1u);
    EXPECT_EQ(Text(&logs->items[0], "id"), m_live->LogId());
    EXPECT_EQ(Number(&logs->items[0], "records"), 30.0);
    EXPECT_TRUE(logs->items[0].Member("holes")->items.empty());

    const JsonValue* quiet = StationIn(stations, kQuiet);
    // This station never announced that it is offline: silence past the limit is enough to turn
    // online to false.
    EXPECT_FALSE(quiet->Member("online")->boolean);
    EXPECT_NE(Text(quiet, "since_utc"), "") << "a stale tile says since when";
    const JsonValue* offline = StationIn(stations, kOffline);
    EXPECT_EQ(Text(offline, "state"), "offline");
    EXPECT_NE(Text(offline, "since_utc"), "");

    // The second token swaps the first five characters for "wrong", so it has the right length and
    // differs only in content. The 404 below comes with the valid token: one letter too many must
    // not match the route.
    EXPECT_EQ(Get(m_port, "/api/v1/stations", "").status, 401);
    EXPECT_EQ(Get(m_port, "/api/v1/stations", "wrong" + kToken.substr(5)).status, 401);
    EXPECT_EQ(Get(m_port, "/api/v1/stationsx").status, 404);
}

TEST_F(FleetDashboardTest, RecordsOfAStationNamedInAnyScriptComeByItsEncodedName)
{
    // More records than the file is read back in at a time.
    StartStations(300);
    ASSERT_TRUE(Settled(300));
    const std::string records = "/api/v1/stations/" + kLiveEncoded + "/records";
    const HttpAnswer all = Get(m_port, records + "?since=-1");
    ASSERT_EQ(all.status, 200) << all.body;
    const JsonValue points = Parsed(all.body);
    ASSERT_EQ(points.items.size(), 300u);
    // The index gives both time and level. For i = 14 the time is 1'700'000'015, the level 55 + 14
    // % 13 = 56 and the maximum 59, so a lost, doubled or misplaced record shows up.
    for (std::size_t i = 0; i < points.items.size(); ++i) {
        EXPECT_EQ(Number(&points.items[i], "t"), kLogStart + i + 1.0);
        // As the station recorded it: 55 + i % 13 dB, its maximum 3 dB above.
        EXPECT_EQ(Number(&points.items[i], "level"), 55.0 + static_cast<double>(i % 13));
        EXPECT_EQ(Number(&points.items[i], "lafmax"), 58.0 + static_cast<double>(i % 13));
    }
    // since is exclusive: kLogStart + 20 is the time of record 19, so the answer starts with
    // record 20, stamped kLogStart + 21, and holds 300 - 20 = 280 points.
    const JsonValue newer =
        Parsed(Get(m_port, records + "?since=" + std::to_string(kLogStart + 20)).body);
    ASSERT_EQ(newer.items.size(), 280u);
    EXPECT_EQ(Number(&newer.items[0], "t"), kLogStart + 21.0);

    EXPECT_EQ(Get(m_port, "/api/v1/stations/Nobody/records").status, 404);
    EXPECT_EQ(Get(m_port, "/api/v1/stations/%2E%2E/records").status, 404);
    EXPECT_EQ(Get(m_port, records + "?since=soon").status, 400);
    EXPECT_EQ(Get(m_port, "/stations/" + kLiveEncoded).status, 200) << "the station's page";
}

TEST_F(FleetDashboardTest, AHoleInAStationsRecordsIsShownUntilTheReplayFillsIt)
{
    auto station = std::make_unique<test::FleetTestStation>(kPrefix, kQuiet, kLogStart, 20);
    // With answerWants off the station does not refill the gap by itself, so the hole stays until
    // the test publishes it. The ranges exclude their end: records 0 to 9 and 15 to 19 go out.
    ASSERT_TRUE(station->Start(m_broker.Url(), /*answerWants=*/false));
    ASSERT_TRUE(station->PublishRecords(0, 10) && station->PublishRecords(15, 20));
    // Renders the single log as its record count followed by each hole as from-to, so one string
    // comparison checks both at once. "no log" covers the time before the station or its log
    // appears.
    const auto holes = [&] {
        const JsonValue stations = Stations();
        const JsonValue* quiet = StationIn(stations, kQuiet);
        const JsonValue* all = quiet != nullptr ? quiet->Member("logs") : nullptr;
        if (all == nullptr || all->items.size() != 1) {
            return std::string("no log");
        }
        std::string text = std::to_string(static_cast<int>(Number(&all->items[0], "records")));
        for (const JsonValue& hole : all->items[0].Member("holes")->items) {
            text += " " + std::to_string(static_cast<int>(Number(&hole, "from"))) + "-" +
                    std::to_string(static_cast<int>(Number(&hole, "to")));
        }
        return text;
    };
    // The count is 10 although 15 records were published: the five past the hole are not counted
    // while it is open. The hole is given with both ends included, 10-14.
    EXPECT_TRUE(Eventually([&] { return holes() == "10 10-14"; }, 10)) << holes();
    ASSERT_TRUE(station->PublishRecords(10, 15));
    EXPECT_TRUE(Eventually([&] { return holes() == "20"; }, 10)) << holes();
}

// Headless Chromium on `url`: the page as it stands after a few seconds of its own time, or a
// screenshot into `shot`.
std::string Chromium(const std::string& url, const std::string& profile, const std::string& size,
                     const std::string& shot = "")
{
    const std::string what = shot.empty() ? "--dump-dom" : "--screenshot='" + shot + "'";
    const std::string command =
        "chromium --headless=new --no-sandbox --disable-gpu --disable-background-networking "
        "--disable-component-update --disable-sync --no-first-run --user-data-dir='" +
        profile + "' --window-size=" + size + " --virtual-time-budget=4000 " + what + " '" + url +
        "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[8192];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    // pclose waits for the command to end, so the next call can use the same profile folder. Its
    // status is dropped: a browser that failed shows up as text missing from the page.
    if (pipe != nullptr) {
        pclose(pipe);
    }
    return out;
}

// The opening tag and text of the tile of `station` in a dumped page.
std::string TileOf(const std::string& dom, const std::string& station)
{
    // The attribute sits inside the opening tag, so the search goes back to "<a " to take in the
    // attributes written before it, and on to the first "</a>".
    const std::size_t at = dom.find("data-station=\"" + station + "\"");
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = dom.rfind("<a ", at);
    const std::size_t end = dom.find("</a>", at);
    return dom.substr(start, end - start);
}

TEST_F(FleetDashboardTest, TheDashboardInABrowserShowsLiveTilesAndGreysTheSilentOne)
{
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "chromium is not installed: the dashboard cannot be looked at";
    }
    StartStations(30);
    ASSERT_TRUE(Settled(30));
    const std::string base = "http://127.0.0.1:" + std::to_string(m_port);
    const std::string profile = m_folder + "/browser";
    const std::string dom = Chromium(base + "/?token=" + kToken, profile, "1280,800");

    const std::string live = TileOf(dom, kLive);
    EXPECT_NE(live.find("class=\"tile live alarm\""), std::string::npos) << dom;
    EXPECT_NE(live.find("<li class=\"open\">Alarm: LAeq 15 min 101.2 dB (limit 100 dB)</li>"),
              std::string::npos)
        << live;
    EXPECT_NE(live.find("<li class=\"warning\">Warning: LCpeak 133.5 dB (warning at 135 dB)</li>"),
              std::string::npos)
        << live;
    EXPECT_NE(live.find(">71.5<"), std::string::npos) << live;
    // The API gives 68.25 for this value; the tile rounds it to one decimal. The > and < around
    // the number make it the whole text between two tags, so 168.3 would not match.
    EXPECT_NE(live.find(">68.3<"), std::string::npos) << live;
    EXPECT_NE(live.find(">80.5<"), std::string::npos) << live;
    // The link has to carry the token on, or the station's page opened from the tile would be
    // asked for without one.
    EXPECT_NE(live.find("href=\"/stations/" + kLiveEncoded + "?token=" + kToken + "\""),
              std::string::npos)
        << live;
    const std::string quiet = TileOf(dom, kQuiet);
    EXPECT_NE(quiet.find("class=\"tile stale\""), std::string::npos) << quiet;
    EXPECT_NE(quiet.find("No data since "), std::string::npos) << quiet;
    EXPECT_NE(TileOf(dom, kOffline).find("Offline since "), std::string::npos) << dom;

    const std::string stationPage = base + "/stations/" + kLiveEncoded + "?token=" + kToken;
    const std::string station = Chromium(stationPage, profile, "1280,800");
    EXPECT_NE(station.find("<h1 id=\"title\">" + kLive + "</h1>"), std::string::npos) << station;
    // The curve's span is given once it is drawn.
    EXPECT_TRUE(std::regex_search(station, std::regex("<span id=\"span\">[^<]+ – [^<]+</span>")))
        << station;
    EXPECT_NE(station.find("30 records archived"), std::string::npos) << station;

    // Names a folder to keep the pictures in for looking at; without it they go to m_folder and
    // TearDown deletes them.
    const char* keep = std::getenv("QUORVANT_KEEP_SHOTS");
    const std::string shots = keep != nullptr ? keep : m_folder;
    for (const auto& [name, url, size] :
         {std::tuple{"fleet-large.png", base + "/?token=" + kToken, "1280,800"},
          std::tuple{"fleet-small.png", base + "/?token=" + kToken, "412,915"},
          std::tuple{"station-large.png", stationPage, "1280,800"}}) {
        const std::string shot = shots + "/" + name;
        Chromium(url, profile, size, shot);
        // A missing picture makes file_size throw, which gtest reports as a failure; the floor
        // catches a file with hardly anything in it.
        EXPECT_GT(std::filesystem::file_size(shot), 10000u) << shot;
    }
}

}  // namespace
}  // namespace quorvant::mqtt
