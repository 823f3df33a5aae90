// Result names, the exceptions' composed messages, checked results, and the host-services
// functions that carry traces and assertions to the host.
#include <gtest/gtest.h>

#include <string>

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_CheckedResult.h"
#include "AAX_SDK/Interfaces/AAX_Exception.h"
#include "aax_in_process_host.h"

namespace {

using AAX::Exception::Any;
using AAX::Exception::ResultError;

// One row of the name table: a result code and the exact text expected for it.
struct NameCase {
  AAX_Result code;
  const char* name;
};

TEST(AaxResultNames, EveryCodeHasItsNameAndOthersAreUnknown) {
  // Probes both sides of the range's edges: -20001 and -20046 are named, while -20000 and -20047
  // are not. The gap at -20029 and a code with the top bit set are unknown as well.
  const NameCase cases[] = {
      {0, "AAX_SUCCESS"},
      {-20001, "AAX_ERROR_INVALID_PARAMETER_ID"},
      {-20004, "AAX_ERROR_NULL_OBJECT"},
      {-20009, "AAX_ERROR_UNIMPLEMENTED"},
      {-20022, "AAX_RESULT_PACKET_STREAM_NOT_EMPTY"},
      {-20028, "AAX_RESULT_NEW_PACKET_POSTED"},
      {-20029, "<unknown error code>"},
      {-20030, "AAX_ERROR_PLUGIN_NULL_PARAMETER"},
      {-20042, "AAX_ERROR_UNKNOWN_EXCEPTION"},
      {-20046, "AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW"},
      {-20047, "<unknown error code>"},
      {-20000, "<unknown error code>"},
      {1, "<unknown error code>"},
      {static_cast<AAX_Result>(0x8000FFFFu), "<unknown error code>"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(GetResultName(c.code), c.name) << c.code;
  // Every code from -20001 to -20046 but -20029 is named.
  for (AAX_Result code = -20046; code <= -20001; ++code) {
    // Leaves 45 of the 46 codes to check. The loop tests that a name exists, while the exact
    // spelling is checked for the table rows alone.
    if (code == -20029) continue;
    EXPECT_NE(GetResultName(code), "<unknown error code>") << code;
  }
}

// An absent or empty part drops out together with its label and its space, so no stray blank is
// left in the message.
TEST(AaxExceptions, MessageJoinsWhatFunctionAndLine) {
  EXPECT_EQ(Any("x", "f", "12").Message(), "x func:f line:12");
  EXPECT_EQ(Any("x", "", "12").Message(), "x line:12");
  EXPECT_EQ(Any("x", "f").Message(), "x func:f");
  EXPECT_EQ(Any("x").Message(), "x");
}

// The composed message has to travel with its parts: after the move the source's message is empty
// too, not a stale copy of the old text.
TEST(AaxExceptions, CopiesCarryTheTextsAndMovesEmptyTheSource) {
  Any original("what", "func", "7");
  const Any copy(original);
  EXPECT_EQ(copy.Message(), "what func:func line:7");
  const Any moved(std::move(original));
  EXPECT_EQ(moved.Message(), "what func:func line:7");
  EXPECT_EQ(moved.Function(), "func");
  EXPECT_TRUE(original.What().empty());     // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(original.Message().empty());  // NOLINT(bugprone-use-after-move)
}

// The message is the result name followed by the signed decimal code in brackets, including codes
// that have no name.
TEST(AaxExceptions, ResultErrorNamesItsCodeAsA32BitNumber) {
  EXPECT_EQ(ResultError(-20009).Message(), "AAX_ERROR_UNIMPLEMENTED (-20009)");
  EXPECT_EQ(ResultError(-20004).Message(), "AAX_ERROR_NULL_OBJECT (-20004)");
  EXPECT_EQ(ResultError(-20004).Result(), -20004);
  // An OR of two codes is no named code; the extremes of the 32-bit range print as such.
  EXPECT_EQ(ResultError(-20004 | -20042).Message(), "<unknown error code> (-19970)");
  // The two ends of the range show that the number is printed with its sign and without overflow.
  EXPECT_EQ(ResultError(INT32_MIN).Message(), "<unknown error code> (-2147483648)");
  EXPECT_EQ(ResultError(INT32_MAX).Message(), "<unknown error code> (2147483647)");
  EXPECT_TRUE(ResultError(-20004).Function().empty());
}

// Attaches the host services to the test host for one test.
class AaxHostServicesTest : public ::testing::Test {
 protected:
  // The attachment is reached through static functions and would outlive the test, so it is
  // dropped here while the host still exists. This also runs after a failed test and after tests
  // that are already detached, so Detach must accept having nothing to release.
  void TearDown() override {
    AAXHostServices::Detach();
    EXPECT_EQ(host.References(), 0);
  }
  // A new fixture object is built per test, so traces, scripts and reference counts start afresh.
  aax_test::InProcessHost host;
};

TEST_F(AaxHostServicesTest, CheckedResultThrowsTracesAndStaysUsable) {
  AAXHostServices::Attach(host.Root());
  AAX_CheckedResult result;
  // Success is accepted without a trace, which is why exactly one trace is expected further down.
  EXPECT_NO_THROW(result = AAX_SUCCESS);
  EXPECT_TRUE(host.World().traces.empty());
  try {
    // The assignment itself throws, so the FAIL after it is reached only if the error was
    // swallowed.
    result = AAX_ERROR_NULL_OBJECT;
    FAIL() << "no exception";
  } catch (const ResultError& error) {
    EXPECT_EQ(error.Result(), AAX_ERROR_NULL_OBJECT);
  }
  // The rejected code does not become the current value. It is kept as the last error, and the
  // object can be assigned again.
  EXPECT_EQ(result.Current(), AAX_SUCCESS);
  EXPECT_EQ(result.LastError(), AAX_ERROR_NULL_OBJECT);
  ASSERT_EQ(host.World().traces.size(), 1u);
  EXPECT_EQ(host.World().traces[0].priority, 0x04000000);
  EXPECT_EQ(host.World().traces[0].text,
            "AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)");
  // Constructing from an error code throws just as assigning one does. It comes after the trace
  // count, which it could otherwise change.
  EXPECT_THROW(AAX_CheckedResult(-20009), ResultError);
  result.ResetAcceptedResults();
  EXPECT_NO_THROW(result = AAX_SUCCESS);
}

TEST_F(AaxHostServicesTest, TracesAndAssertionsReachTheHostOnlyWhileAttached) {
  // Without an attachment the functions report success and drop the message, so callers need not
  // check for a host first.
  EXPECT_EQ(AAXHostServices::Trace(0x08000000, "before %d", 1), AAX_SUCCESS);
  EXPECT_EQ(AAXHostServices::ReportAssert("file.cpp", 3, "a == b", 1), AAX_SUCCESS);
  EXPECT_EQ(host.References(), 0);

  AAXHostServices::Attach(host.Root());
  EXPECT_TRUE(AAXHostServices::IsAttached());
  // One reference is held per service. The counts are taken before any message is sent, so they
  // show what Attach alone acquires.
  EXPECT_EQ(host.ReferencesOf("t"), 1);
  EXPECT_EQ(host.ReferencesOf("d"), 1);
  EXPECT_EQ(host.ReferencesOf("a"), 1);
  EXPECT_EQ(host.ReferencesOf("F"), 0);  // released after the three creations
  AAXHostServices::Trace(0x08000000, "value %d of %s", 7, "x");
  AAXHostServices::StackTrace(1, 2, "stack %s", "here");
  AAXHostServices::ReportAssert("file.cpp", 3, "a == b", 1);
  // A second attach keeps the first proxy.
  AAXHostServices::Attach(host.Root());
  EXPECT_EQ(host.ReferencesOf("t"), 1);

  AAXHostServices::Detach();
  EXPECT_EQ(host.References(), 0);
  // Dropped because the proxy is gone; the trace count of 1 below proves it.
  AAXHostServices::Trace(0x08000000, "after");
  ASSERT_EQ(host.World().traces.size(), 1u);
  EXPECT_EQ(host.World().traces[0].text, "value 7 of x");
  ASSERT_EQ(host.World().stackTraces.size(), 1u);
  EXPECT_EQ(host.World().stackTraces[0].text, "stack here");
  ASSERT_EQ(host.World().assertions.size(), 1u);
  // The host receives the file, line, expression and options as separate values, joined here as
  // file:line: expression (options n).
  EXPECT_EQ(host.World().assertions[0], "file.cpp:3: a == b (options 1)");
}

TEST_F(AaxHostServicesTest, AttachWithNullRootDeletesTheProxy) {
  // Covers a null root with nothing attached; the second null below covers replacing a live
  // attachment, which must also give back its references.
  AAXHostServices::Attach(nullptr);
  EXPECT_FALSE(AAXHostServices::IsAttached());
  AAXHostServices::Attach(host.Root());
  AAXHostServices::Attach(nullptr);
  EXPECT_FALSE(AAXHostServices::IsAttached());
  EXPECT_EQ(host.References(), 0);
}

// The limit applies to the finished message, not to the argument: "<%s>" gives "<" and 510
// letters, and the closing ">" is lost. A text of exactly 511 characters passes whole.
TEST_F(AaxHostServicesTest, LongMessagesAreCutAt511Characters) {
  AAXHostServices::Attach(host.Root());
  const std::string longText(2000, 'q');
  AAXHostServices::Trace(1, "%s", longText.c_str());
  AAXHostServices::StackTrace(1, 1, "<%s>", longText.c_str());
  AAXHostServices::Trace(1, "%s", std::string(511, 'r').c_str());
  ASSERT_EQ(host.World().traces.size(), 2u);
  EXPECT_EQ(host.World().traces[0].text, std::string(511, 'q'));
  EXPECT_EQ(host.World().traces[1].text, std::string(511, 'r'));
  ASSERT_EQ(host.World().stackTraces.size(), 1u);
  EXPECT_EQ(host.World().stackTraces[0].text, "<" + std::string(510, 'q'));
}

// Being attached does not mean that the services exist. Here calls return errors, unlike the
// success returned while detached, and StackTrace answers with a different code from the other
// two.
TEST_F(AaxHostServicesTest, HostWithoutFactoryLeavesEveryServiceAbsent) {
  host.Script("R.0(IID_Factory)=absent");
  AAXHostServices::Attach(host.Root());
  EXPECT_TRUE(AAXHostServices::IsAttached());
  EXPECT_EQ(AAXHostServices::Trace(1, "x"), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(AAXHostServices::ReportAssert("f", 1, "n", 1), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(AAXHostServices::StackTrace(1, 1, "x"), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_TRUE(host.World().traces.empty());
}

// A null answer is treated differently from an absent one: Attach throws a plain int32_t instead
// of completing with missing services.
TEST_F(AaxHostServicesTest, FactoryAnsweredWithNullRaisesTheEmptyHolderValue) {
  host.Script("R.0(IID_Factory)=null");
  try {
    AAXHostServices::Attach(host.Root());
    FAIL() << "no exception";
  } catch (int32_t raised) {
    // The cast is needed because 0x80000005 does not fit a positive int32_t; as a signed value it
    // is -2147483643.
    EXPECT_EQ(raised, static_cast<int32_t>(0x80000005u));
  }
  // The failed Attach must leave no half-built attachment behind, and TearDown checks that no
  // reference leaked.
  EXPECT_FALSE(AAXHostServices::IsAttached());
}

}  // namespace
