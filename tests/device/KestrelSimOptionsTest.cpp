/*
 * Feeds argument lists to the simulator's command line parser and checks the options it fills in.
 * Good lists must return true and set the fields; bad ones must return false and leave a reason in
 * the error text. The arguments are passed without the program's name, so the first element is
 * already an option.
 */
#include <gtest/gtest.h>

#include "KestrelSimOptions.h"

namespace quorvant {
namespace {

TEST(KestrelSimOptions, ParsesTheFullCommandLine)
{
    KestrelSimOptions options;
    std::string error;
    // --octave and --weather take no value, so the parser must not swallow --weather as the value
    // of --octave. The object id is given with a leading dot and is expected without it.
    ASSERT_TRUE(ParseKestrelSimOptions({"--listen",         "127.0.0.1:1161",
                                        "--community",      "word",
                                        "--scenario",       "concert",
                                        "--seed",           "9",
                                        "--octave",         "--weather",
                                        "--firmware",       "2.01.9",
                                        "--serial",         "77",
                                        "--object-id",      ".1.3.6.1.4.1.41873.1.2",
                                        "--overload-every", "5",
                                        "--drop",           "0.25",
                                        "--delay",          "30",
                                        "--mute-after",     "2",
                                        "--mute-for",       "1.5"},
                                       options, error))
        << error;
    EXPECT_EQ(options.port, 1161);
    EXPECT_EQ(options.community, "word");
    EXPECT_EQ(options.scenario, SimScenario::Concert);
    EXPECT_EQ(options.seed, 9u);
    EXPECT_TRUE(options.octave && options.weather);
    EXPECT_EQ(options.firmware, "2.01.9");
    EXPECT_EQ(options.serial, 77);
    EXPECT_EQ(options.objectId, "1.3.6.1.4.1.41873.1.2");
    EXPECT_DOUBLE_EQ(options.dropFraction, 0.25);
    EXPECT_EQ(options.delayMs, 30);
    EXPECT_DOUBLE_EQ(options.muteForSeconds, 1.5);
}

// The tone is given as level or level@frequency. "94" alone means 94 dB at 1000 Hz, while
// "114.5@250" sets both parts.
TEST(KestrelSimOptions, CalibratorToneWithAndWithoutItsFrequency)
{
    KestrelSimOptions options;
    std::string error;
    // "-12.5" starts with a dash like an option but has to be taken as the value of
    // --field-offset. It is also the lowest offset of a range whose upper side refuses 12.6 below.
    ASSERT_TRUE(ParseKestrelSimOptions({"--calibrator", "94", "--field-offset", "-12.5"}, options,
                                       error));
    EXPECT_DOUBLE_EQ(options.calibratorLevel, 94.0);
    EXPECT_DOUBLE_EQ(options.calibratorHz, 1000.0);
    EXPECT_DOUBLE_EQ(options.fieldOffsetDb, -12.5);
    // Parses into the same options again, so the level and frequency must replace those of the
    // first call.
    ASSERT_TRUE(ParseKestrelSimOptions({"--calibrator", "114.5@250", "--mic-error", "-0.8"},
                                       options, error));
    EXPECT_DOUBLE_EQ(options.calibratorLevel, 114.5);
    EXPECT_DOUBLE_EQ(options.calibratorHz, 250.0);
    EXPECT_DOUBLE_EQ(options.micErrorDb, -0.8);
}

TEST(KestrelSimOptions, RefusesBadValuesWithAReason)
{
    // Covers a missing port, ports outside 1 to 65535, an unknown scenario, a fraction above 1, a
    // negative delay, an empty id component, an option without its value, tones with an empty or
    // too low frequency or a negative level, an offset just past its limit, and an unknown option.
    const std::vector<std::vector<std::string>> bad = {{"--listen", "127.0.0.1"},
                                                       {"--listen", "127.0.0.1:0"},
                                                       {"--listen", "127.0.0.1:70000"},
                                                       {"--scenario", "rave"},
                                                       {"--drop", "1.5"},
                                                       {"--delay", "-1"},
                                                       {"--object-id", "1..2"},
                                                       {"--community"},
                                                       {"--calibrator", "94@"},
                                                       {"--calibrator", "-1"},
                                                       {"--calibrator", "94@5"},
                                                       {"--field-offset", "12.6"},
                                                       {"--bogus"}};
    for (const auto& args : bad) {
        // Options and error text are new for each case, so a message left by an earlier case can't
        // satisfy the check.
        KestrelSimOptions options;
        std::string error;
        EXPECT_FALSE(ParseKestrelSimOptions(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace quorvant
