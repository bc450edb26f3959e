// The command exchange byte by byte: acknowledge, refusal, short and long replies, the wake-up
// banner, the split "II", the reply buffer's limit.

#include <gtest/gtest.h>

#include "link/link_errors.h"
#include "link/link_test_support.h"

namespace hydrel::link::test {
namespace {

// The reply holds 16 bytes before the acknowledge, but the buffer takes 8. The first 8 are kept
// and the call succeeds with no error code.
TEST(SendCommand, TakesTheFirstBytesOfALongerReply) {
    PeerBench bench;
    Bytes reply = B("ABCDEFGHIJKLMNOP");
    bench.peer.On(B("ID"), Cat(reply, Ack()));
    bench.peer.Start();
    std::uint8_t got[8];
    ASSERT_TRUE(bench.link.SendCommand(true, 200, "ID", got, sizeof got, true))
        << bench.link.ErrorText();
    EXPECT_EQ(std::string(got, got + 8), "ABCDEFGH");
    EXPECT_EQ(bench.link.ErrorCode(), 0u);
}

// Four data bytes where eight are expected, so the acknowledge arrives in data position and the
// call fails. The text shows the two command bytes as one little-endian word ("ID" gives 4449) and
// the word found where the acknowledge belonged.
TEST(SendCommand, AShortReplyEndingInTheAcknowledgeIsNoAnswer) {
    PeerBench bench;
    bench.peer.On(B("ID"), Cat(B("ABCD"), Ack()));
    bench.peer.Start();
    std::uint8_t got[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(bench.link.SendCommand(true, 200, "ID", got, sizeof got, true));
    EXPECT_EQ(bench.link.ErrorCode(), kErrAckNotReceived);
    EXPECT_EQ(bench.link.ErrorText(), "Command failed! (4449)\rAcknowledge not received. (0606)");
    // The caller's buffer was preset to ones; after the failure it is all zeros.
    EXPECT_EQ(Bytes(got, got + 8), Bytes(8, 0));  // the caller's buffer stays cleared
}

TEST(SendCommand, ARefusalEndsTheWaitWithItsWordInTheText) {
    PeerBench bench;
    bench.peer.On(B("BV"), Nak());
    bench.peer.Start();
    // Both the link timeout and the call's own timeout are a minute. The refusal has to end the
    // wait at once, or the test would take that long.
    bench.link.SetCommTimeout(60000);  // the refusal must not wait for this
    std::uint8_t got[2];
    EXPECT_FALSE(bench.link.SendCommand(true, 60000, "BV", got, sizeof got, true));
    EXPECT_EQ(bench.link.ErrorCode(), kErrAckNotReceived);
    // "BV" shows as 5642. The refusal's two 0x15 bytes show as 1515.
    EXPECT_EQ(bench.link.ErrorText(), "Command failed! (5642)\rAcknowledge not received. (1515)");
}

// Here the bytes 0x15 0x15 sit at offsets 1 and 2 of a six-byte reply that ends in an acknowledge.
// They are returned as data, and the call succeeds.
TEST(SendCommand, RefusalBytesLaterInAReplyAreData) {
    PeerBench bench;
    bench.peer.On(B("RC"), Cat(B("\x01\x15\x15\x04\x05\x06"), Ack()));
    bench.peer.Start();
    std::uint8_t got[6];
    ASSERT_TRUE(bench.link.SendCommand(true, 200, "RC", got, sizeof got, true));
    EXPECT_EQ(Bytes(got, got + 6), B("\x01\x15\x15\x04\x05\x06"));
}

TEST(SendCommand, RepeatsTheCommandOnceAfterAWakeupBanner) {
    PeerBench bench;
    // The peer answers the first "BV" with the banner and the second with real data plus an
    // acknowledge.
    bench.peer.On(B("BV"), B("WAKEUP\r\n"));
    bench.peer.On(B("BV"), Cat(B("\x34\x12"), Ack()));
    bench.peer.Start();
    std::uint8_t got[2];
    ASSERT_TRUE(bench.link.SendCommand(true, 200, "BV", got, sizeof got, true))
        << bench.link.ErrorText();
    EXPECT_EQ(got[0], 0x34);
    // Two "BV" commands reaching the peer show the single resend.
    EXPECT_EQ(bench.peer.Count("BV"), 2);
}

TEST(SendCommand, RepeatsOnlyOnce) {
    PeerBench bench;
    // The peer would give the banner three times. The link stops after its one resend, so the call
    // fails with two commands sent.
    bench.peer.On(B("BV"), B("WAKEUP\r\n"), 3);
    bench.peer.Start();
    std::uint8_t got[2];
    EXPECT_FALSE(bench.link.SendCommand(true, 200, "BV", got, sizeof got, true));
    EXPECT_EQ(bench.peer.Count("BV"), 2);
}

TEST(SendCommand, WakeupTextInsideAReplyIsData) {
    // A deployment comment may say anything; it must not make the command go out again.
    PeerBench bench;
    // A 784-byte payload carries "WAKEUP" at offset 300, well inside the data.
    Bytes payload(784, 'x');
    const std::string_view text = "WAKEUP";
    std::copy(text.begin(), text.end(), payload.begin() + 300);
    bench.peer.On(B("GA"), Cat(payload, Ack()));
    bench.peer.Start();
    Bytes got(784);
    ASSERT_TRUE(bench.link.SendCommand(true, 400, "GA", got.data(), got.size(), true));
    EXPECT_EQ(got, payload);
    EXPECT_EQ(bench.peer.Count("GA"), 1);
}

TEST(SendCommand, BytesBehindTheAnswerStayInThePort) {
    // The reply is read in stretches, never past the byte that ends it.
    struct Case {
        const char* name;
        Bytes answer;
        bool ok;
    };
    // Each case ends the answer with an acknowledge or a refusal and appends "XYZ". Those three
    // bytes must still be readable from the port after the call returns.
    const Case cases[] = {
        {"acknowledged", Cat(Cat(B("\x34\x12"), Ack()), B("XYZ")), true},
        {"refused", Cat(Nak(), B("XYZ")), false},
    };
    for (const Case& c : cases) {
        PeerBench bench;
        bench.peer.On(B("BV"), c.answer);
        bench.peer.Start();
        std::uint8_t got[2];
        EXPECT_EQ(bench.link.SendCommand(true, 200, "BV", got, sizeof got, false), c.ok) << c.name;
        std::uint8_t rest[3] = {};
        std::size_t count = 0;
        ASSERT_TRUE(bench.link.Port()->Read(rest, sizeof rest, &count)) << c.name;
        EXPECT_EQ(Bytes(rest, rest + count), B("XYZ")) << c.name;
    }
}

TEST(SendCommand, GetStateSendsII) {
    // "II" leaves as two writes 50 ms apart; how the peer's reads cut them depends on
    // scheduling, so only the bytes are checked here.
    PeerBench bench;
    bench.peer.On(B("II"), Bytes{0x02, 0x00, 0x06, 0x06});
    bench.peer.Start();
    // The reply's first two bytes, 02 00, read as a little-endian mode of 2, which must equal
    // kModeCommand.
    EXPECT_EQ(bench.link.GetState(), kModeCommand);
    EXPECT_EQ(bench.peer.Received(), B("II"));
}

TEST(SendCommand, CountsReplyBytesBeyondTheBufferWithoutKeepingThem) {
    PeerBench bench;
    bench.peer.On(B("FW"), Cat(Bytes(9000, 'x'), Ack()));
    bench.peer.Start();
    std::uint8_t got[8];
    ASSERT_TRUE(bench.link.SendCommand(true, 3000, "FW", got, sizeof got, true));
    // 9000 data bytes plus the two acknowledge bytes are counted, giving 9002. Only
    // kReplyBufferBytes of them are kept, both as bytes and as text.
    EXPECT_EQ(bench.link.ReplyCount(), 9002u);
    EXPECT_EQ(bench.link.ReplyBytes().size(), kReplyBufferBytes);
    EXPECT_EQ(bench.link.GetReplyText().size(), kReplyBufferBytes);
}

TEST(SendCommand, ACommandWithoutWaitingSendsAndReturns) {
    PeerBench bench;
    bench.peer.Start();
    // With the first argument false the call only sends. WaitForBytes then lets the peer receive
    // the two bytes before they are compared.
    ASSERT_TRUE(bench.link.SendCommand(false, 200, "UG", nullptr, 0, false));
    bench.peer.WaitForBytes(2);
    EXPECT_EQ(bench.peer.Received(), B("UG"));
}

TEST(SendCommand, ASecondByteOfZeroMakesAOneByteCommand) {
    PeerBench bench;
    bench.peer.Start();
    const std::uint8_t command[2] = {'X', 0};
    ASSERT_TRUE(bench.link.SendCommand(false, 200, command, 2, nullptr, 0, false));
    bench.peer.WaitForBytes(1);
    // An absent byte cannot be waited for, so a second command follows. Receiving "XZZ" proves
    // that no zero byte went out between the two commands.
    bench.link.SendCommand(false, 200, "ZZ", nullptr, 0, false);  // marks the end
    bench.peer.WaitForBytes(3);
    EXPECT_EQ(bench.peer.Received(), B("XZZ"));
}

TEST(SendCommand, FailsWithoutAnOpenPort) {
    CTsComm link;
    EXPECT_FALSE(link.SendCommand(true, 100, "II", nullptr, 0, true));
    // A link whose port was never opened fails with the general command-failed code.
    EXPECT_EQ(link.ErrorCode(), kErrCommandFailed);
}

struct StateCase {
    Bytes reply;
    std::int16_t mode;
    std::uint32_t code;
    std::string text;
};

class GetStateAnswer : public ::testing::TestWithParam<StateCase> {};

TEST_P(GetStateAnswer, GivesTheModeOrItsError) {
    PeerBench bench;
    bench.peer.On(B("II"), GetParam().reply);
    bench.peer.Start();
    // GetState returns the mode and also stores it, so Mode() must agree. Every failure gives -1.
    EXPECT_EQ(bench.link.GetState(), GetParam().mode);
    EXPECT_EQ(bench.link.Mode(), GetParam().mode);
    EXPECT_EQ(bench.link.ErrorCode(), GetParam().code);
    EXPECT_EQ(bench.link.ErrorText(), GetParam().text);
}

// The first two reply bytes are read as a little-endian mode. 05 00 gives mode 5 with no error. 06
// 00 and FF FF are refused, and their word appears as four lowercase hex digits ("0006", "ffff").
// A refusal or no reply at all gives the acknowledge error.
INSTANTIATE_TEST_SUITE_P(
    Replies, GetStateAnswer,
    ::testing::Values(StateCase{Bytes{0x05, 0x00, 0x06, 0x06}, 5, 0, ""},
                      StateCase{Bytes{0x06, 0x00, 0x06, 0x06}, -1, kErrUnknownState,
                                "Command failed! (GetState)\rUnknown state (0006)."},
                      StateCase{Cat(B("\xFF\xFF"), Ack()), -1, kErrUnknownState,
                                "Command failed! (GetState)\rUnknown state (ffff)."},
                      StateCase{Nak(), -1, kErrAckNotReceived,
                                "Command failed! (GetState)\rAcknowledge not received."},
                      StateCase{{},
                                -1,
                                kErrAckNotReceived,
                                "Command failed! (GetState)\rAcknowledge not received."}));

}  // namespace
}  // namespace hydrel::link::test
