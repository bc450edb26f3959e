// The user words a Swivo or a Flowa gets whenever a configuration is written to it.

#include "link/config_write_rules.h"

#include <gtest/gtest.h>

#include "link/link_test_support.h"

namespace hydrel::link::test {
namespace {

// Byte offsets in the user record: the Swivo's samples-per-average word, and the first and last of
// the five words Flowa gets.
constexpr std::size_t kSamplesWord = 454;
constexpr std::size_t kFlowaFirst = 440;
constexpr std::size_t kFlowaLast = 448;

// Starts from Hydrel defaults and sets every user word from 436 to 460 to 0x1111, so a word the
// rule writes differs from the words around it.
CTsConf Crafted(std::uint16_t average, std::uint16_t t4, std::uint16_t beams) {
    CTsConf conf;
    conf.SetUserDefaults(InstrumentType::Hydrel, 45000.0);
    conf.SetAverageInterval(average);
    conf.SetT4(t4);
    conf.SetBeams(beams);
    for (std::size_t at = 436; at <= 460; at += 2) conf.SetUserWordAt(at, 0x1111);
    return conf;
}

// The expected count reduces to average × 32 / (beams × t4), rounded: for example 5120 × 32 / (3 ×
// 1000) = 54.6 gives 55, and 512 × 32 / (3 × 1) = 5461. Anything over 65535, such as 65535 × 32,
// is held at 65535.
TEST(TypeUserWords, SwivoSamplesPerAverageFollowTheOtherWords) {
    struct Case {
        std::uint16_t average;  // 1/512 s
        std::uint16_t t4;       // 1/32768 s
        std::uint16_t beams;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {5120, 1000, 3, 55},                      // 10 s / (2 x 3 x 30.5 ms) = 54.6
        {5120, 1000, 2, 82},                      // 81.9
        {5, 32, 2, 3},                            // 2.5: halves away from zero
        {5, 7, 3, 8},                             // 7.6
        {0, 1000, 3, 0},      {512, 0, 3, 5461},  // no ping interval counts as one unit
        {512, 1, 0, 16384},                       // no beams count as one
        {65535, 1, 1, 65535},                     // beyond the word: held at its limit
    };
    // Only the samples word may change: putting its old value back must give the original record
    // again.
    for (const Case& c : cases) {
        CTsConf conf = Crafted(c.average, c.t4, c.beams);
        const CTsConf before = conf;
        ApplyTypeUserWords(conf, InstrumentType::Swivo);
        EXPECT_EQ(conf.UserWordAt(kSamplesWord), c.expected) << c.average << "/" << c.t4;
        // Nothing else changes.
        conf.SetUserWordAt(kSamplesWord, before.UserWordAt(kSamplesWord));
        EXPECT_TRUE(conf.User() == before.User());
    }
}

// Flowa gets five fixed values whatever the crafted words hold. The other four types are compared
// with a second Crafted result from the same arguments and must come back unchanged.
TEST(TypeUserWords, FlowaGetsItsFixedBlockAndOthersNothing) {
    CTsConf flowa = Crafted(5, 1000, 2);
    const CTsConf before = flowa;
    ApplyTypeUserWords(flowa, InstrumentType::Flowa);
    const std::uint16_t expected[] = {60, 150, 40, 5, 416};
    for (std::size_t at = kFlowaFirst; at <= kFlowaLast; at += 2)
        EXPECT_EQ(flowa.UserWordAt(at), expected[(at - kFlowaFirst) / 2]) << at;
    for (std::size_t at = 0; at < config::kUserBytes; at += 2) {
        if (at < kFlowaFirst || at > kFlowaLast) {
            EXPECT_EQ(flowa.UserWordAt(at), before.UserWordAt(at)) << at;
        }
    }

    for (InstrumentType type : {InstrumentType::Hydrel, InstrumentType::Cirrova,
                                InstrumentType::Wavo, InstrumentType::Microla}) {
        CTsConf conf = Crafted(5, 1000, 2);
        ApplyTypeUserWords(conf, type);
        EXPECT_TRUE(conf.User() == before.User()) << static_cast<int>(type);
    }
}

// The serial "SWV 1234" makes the link identify the instrument as a Swivo after reading its
// configuration. WriteConfig then replaces the zeroed samples word: 5 × 32 / (3 × 7) = 7.6 is
// stored as 8.
TEST(TypeUserWords, WriteConfigSendsTheRewrittenRecordToASwivo) {
    sim::InstrumentOptions options = QuietInstrument();
    options.serial = "SWV 1234";
    SimBench bench(options);
    ASSERT_TRUE(bench.link.Port()->Open("sim"));
    bench.link.SetMode(kModeCommand);
    ASSERT_TRUE(bench.link.ReadAllConfig()) << bench.link.ErrorText();
    ASSERT_EQ(bench.link.Type(), InstrumentType::Swivo);
    CTsConf& conf = bench.link.Conf();
    conf.SetT4(7);
    conf.SetBeams(3);
    conf.SetUserWordAt(kSamplesWord, 0);
    ASSERT_TRUE(bench.link.WriteConfig()) << bench.link.ErrorText();
    // The instrument's average interval is 5: 5/512 s / (2 x 3 x 7/32768 s) = 7.6.
    ASSERT_EQ(conf.AverageInterval(), 5);
    const std::uint16_t stored = bench.instrument.With(
        [](sim::Instrument& i) { return i.Config().UserWordAt(kSamplesWord); });
    EXPECT_EQ(stored, 8);
}

}  // namespace
}  // namespace hydrel::link::test
