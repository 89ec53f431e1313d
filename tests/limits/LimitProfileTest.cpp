/*
 * Feeds profile texts to ReadLimitProfile and checks what comes back: the filled LimitProfile when
 * it returns true, the error text when it returns false. One well-formed text is checked down to
 * the limits that LevelsAt picks by time of day, a table of broken ones pins the wording and line
 * number of each complaint, and the profiles in the shipped directory go through the same reader.
 * Each read starts with a fresh profile and error string, so the tests share no state beyond the
 * constant example.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "limits/LimitProfile.h"

namespace quorvant {
namespace {

// The first rule lists 22:00 before 07:00, so the reader has to sort the schedule itself. The
// second leaves out warning, min_duration, hysteresis and schedule, which shows that these keys
// are optional.
constexpr const char* kExample =
    R"({"name": "DIN 15905-5", "source": "DIN 15905-5:2007-11", "rules": [
  {"name": "LAeq 30 min", "metric": "LAeq", "window": {"kind": "blocks", "seconds": 1800},
   "limit": 99, "warning": 97, "min_duration": 0, "hysteresis": 1,
   "schedule": [{"from": "22:00", "limit": 95, "warning": 93}, {"from": "07:00", "limit": 99, "warning": 97}]},
  {"name": "LCpeak", "metric": "LCpeak", "window": {"kind": "record"}, "limit": 135}]})";

TEST(LimitProfile, TheDocumentedExampleReadsWithEveryField)
{
    LimitProfile profile;
    std::string error;
    // Fatal on failure, because the checks below index into the rules that a successful read fills
    // in.
    ASSERT_TRUE(ReadLimitProfile(kExample, profile, error)) << error;
    EXPECT_EQ(profile.name, "DIN 15905-5");
    EXPECT_EQ(profile.source, "DIN 15905-5:2007-11");
    ASSERT_EQ(profile.rules.size(), 2u);
    const LimitRule& leq = profile.rules[0];
    EXPECT_EQ(leq.metric, LimitMetric::LAeq);
    EXPECT_EQ(leq.window.kind, WindowKind::Blocks);
    EXPECT_EQ(leq.window.seconds, 1800u);
    EXPECT_EQ(leq.levels.limit, 99.0);
    EXPECT_EQ(leq.levels.warning, 97.0);
    EXPECT_EQ(leq.hysteresis, 1.0);
    ASSERT_EQ(leq.schedule.size(), 2u);
    // Sorted by time of day; each entry holds until the next, the last one across midnight.
    EXPECT_EQ(leq.LevelsAt(0).limit, 95.0);
    // 7 * 3600 - 1 = 25199 s is 06:59:59, still under the 22:00 entry's 95 dB; at 25200 s the
    // 07:00 entry takes over. An entry therefore applies from its own second onwards.
    EXPECT_EQ(leq.LevelsAt(7 * 3600 - 1).limit, 95.0);
    EXPECT_EQ(leq.LevelsAt(7 * 3600).limit, 99.0);
    EXPECT_EQ(leq.LevelsAt(22 * 3600 - 1).limit, 99.0);
    EXPECT_EQ(leq.LevelsAt(22 * 3600).limit, 95.0);
    EXPECT_EQ(leq.LevelsAt(22 * 3600).warning, 93.0);
    const LimitRule& peak = profile.rules[1];
    EXPECT_EQ(peak.metric, LimitMetric::LCpeak);
    EXPECT_EQ(peak.window.kind, WindowKind::Record);
    EXPECT_FALSE(peak.levels.warning.has_value());
    EXPECT_EQ(peak.hysteresis, 1.0);  // the default
    // A rule with no schedule gives its own base limit whatever the time of day.
    EXPECT_EQ(peak.LevelsAt(12345).limit, 135.0);
}

// A profile that is wrong says where and what, so that its writer can mend it.
TEST(LimitProfile, MistakesAreNamedByLineAndField)
{
    // The error is only the beginning of the expected message, so the reader may add detail after
    // it without breaking a case.
    struct Case {
        const char* text;
        const char* error;
    };
    // Lines are counted from 1 by the \n in each text. Two cases hold a second mistake and so fix
    // which one is told: the unknown key "colour" wins over the empty rules list, and the repeated
    // "name" over the absent rules. 7000 s is refused because 86400 / 7000 is not whole, whereas
    // the example's 1800 s gives 48 blocks a day. 1e999 is valid JSON syntax but too large for a
    // double.
    const Case cases[] = {
        {"", "line 1: a value is missing"},
        {"{\"name\": \"x\",\n \"rules\": [}", "line 2: unexpected character '}'"},
        {"{\"name\": \"x\", \"rules\": []}", "line 1: rules: must be a list of at least one rule"},
        {"{\"name\": \"x\", \"colour\": 1, \"rules\": []}",
         "line 1: the profile: unknown key \"colour\""},
        {"{\"name\": \"x\", \"rules\": [\n{\"name\": \"a\", \"metric\": \"LAeq\",\n"
         " \"window\": {\"kind\": \"sliding\", \"seconds\": 60}, \"limit\": 99, \"warnig\": 97}]}",
         "line 3: rules[0]: unknown key \"warnig\""},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"LZeq\",\n"
         " \"window\": {\"kind\": \"whole\"}, \"limit\": 99}]}",
         "line 1: rules[0].metric: \"LZeq\" is not one of LAeq, LCeq, Lmax, LCpeak"},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"LAeq\",\n"
         " \"window\": {\"kind\": \"blocks\", \"seconds\": 7000}, \"limit\": 99}]}",
         "line 2: rules[0].window.seconds: must divide a day"},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"LAeq\",\n"
         " \"window\": {\"kind\": \"sliding\", \"seconds\": 0.5}, \"limit\": 99}]}",
         "line 2: rules[0].window.seconds: must be a whole number of seconds"},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"LAeq\",\n"
         " \"window\": {\"kind\": \"sliding\"}, \"limit\": 99}]}",
         "line 2: rules[0].window.seconds: is missing"},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"LAeq\",\n"
         " \"window\": {\"kind\": \"record\"}, \"limit\": 99}]}",
         "line 2: rules[0].window.kind: an Leq needs a sliding, blocks or whole window"},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"LCpeak\",\n"
         " \"window\": {\"kind\": \"sliding\", \"seconds\": 60}, \"limit\": 135}]}",
         "line 2: rules[0].window.kind: Lmax and LCpeak take the record window"},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"Lmax\",\n"
         " \"window\": {\"kind\": \"record\"}, \"limit\": \"115\"}]}",
         "line 2: rules[0].limit: must be a number"},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"Lmax\",\n"
         " \"window\": {\"kind\": \"record\"}, \"limit\": 100, \"warning\": 101}]}",
         "line 2: rules[0].warning: must not be above the limit"},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"Lmax\",\n"
         " \"window\": {\"kind\": \"record\"}, \"limit\": 100,\n"
         " \"schedule\": [{\"from\": \"7:00\", \"limit\": 99}]}]}",
         "line 3: rules[0].schedule[0].from: must be a local time \"HH:MM\""},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"Lmax\",\n"
         " \"window\": {\"kind\": \"record\"}, \"limit\": 100, \"schedule\": [\n"
         " {\"from\": \"07:00\", \"limit\": 99},\n {\"from\": \"07:00\", \"limit\": 98}]}]}",
         "line 4: rules[0].schedule[1].from: the same time is given twice"},
        {"{\"name\": \"x\", \"name\": \"y\"}", "line 1: the key \"name\" is given twice"},
        {"{\"name\": \"x\", \"rules\": [{\"name\": \"a\", \"metric\": \"Lmax\",\n"
         " \"window\": {\"kind\": \"record\"}, \"limit\": 1e999}]}",
         "line 2: the number 1e999 is out of range"},
        {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
         "line 1: nested too deeply"},
    };
    for (const Case& c : cases) {
        LimitProfile profile;
        std::string error;
        EXPECT_FALSE(ReadLimitProfile(c.text, profile, error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. Both texts are printed since the loop carries on after a failure.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor: " << c.text;
    }
}

TEST(LimitProfile, CommentsAndNonAsciiTextsRead)
{
    const char* text =
        "// Zürich: Grenzwert für Veranstaltungen\n"
        "{\"name\": \"Zürich Straße 東京\", // a name in three scripts\n"
        " \"rules\": [{\"name\": \"L\\u00e4rm\", \"metric\": \"LAeq\",\n"
        "  \"window\": {\"kind\": \"whole\"}, \"limit\": 100}]}\n";
    LimitProfile profile;
    std::string error;
    ASSERT_TRUE(ReadLimitProfile(text, profile, error)) << error;
    EXPECT_EQ(profile.name, "Zürich Straße 東京");
    EXPECT_EQ(profile.rules[0].name, "Lärm");
}

TEST(LimitProfile, EveryShippedProfileReadsAndNamesItsSource)
{
    std::size_t count = 0;
    // Takes each directory entry as a profile without filtering by extension, so any other file
    // put there fails the test. Subdirectories are not descended into, and a missing directory
    // throws.
    for (const auto& entry : std::filesystem::directory_iterator(QUORVANT_SHIPPED_PROFILES_DIR)) {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        LimitProfile profile;
        std::string error;
        EXPECT_TRUE(ReadLimitProfile(text.str(), profile, error)) << entry.path() << ": " << error;
        EXPECT_FALSE(profile.source.empty()) << entry.path();
        // The comment must be the first bytes of the file; a blank line or byte order mark ahead
        // of it fails. It is checked separately from the source field, which the reader fills from
        // the JSON.
        EXPECT_EQ(text.str().rfind("// Source: ", 0), 0u) << entry.path();
        ++count;
    }
    // Without a minimum, an empty directory would pass with nothing checked. Adding profiles needs
    // no change here, but going below 13 does.
    EXPECT_GE(count, 13u);
}

}  // namespace
}  // namespace quorvant
