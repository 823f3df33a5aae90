// Every failure outcome of registration, driven by the host's script: a failing
// component, property-map, AddComponent or procedure call ends registration with its code
// and skips the rest; failing effect-level calls are OR-ed and reported with the
// assertion; missing and null factories; a failing plug-in definition query; and
// exceptions thrown by host objects, which never cross an entry point.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "aax_bundle_support.h"

namespace {

using aax_test::AaxBundleTest;
using aaxhost::Result;

// Makes a scripted host fail at a chosen position and checks what the module does about it. Each
// case adds its rules to the host world, runs start-up and registration, and then reads back what
// the host recorded: the calls in the transcript, the assertions and the traces. The result code
// alone would not show where registration stopped, so the lists of skipped and made calls pin that
// down. A second, smaller suite fails start-up itself, and the last test makes the error reporting
// fail too. Every test ends by checking that the references balance.
constexpr Result kNullObject = -20004;
// Expected for whatever a host object throws, a standard exception or an integer, and also when
// the factory query at registration is answered with null.
constexpr Result kUnknownException = -20042;

struct FailureCase {
  const char* what;
  // Rules have the form position=outcome. An argument in parentheses narrows the position and #n
  // picks the nth matching call, so "E.7#2=-20042" fails only the second call at E.7.
  std::vector<std::string> script;
  Result expected;
  // Calls that must not happen / must happen ("E.7", "C.8").
  std::vector<std::string> skipped;
  std::vector<std::string> made;
  // The exact number of assertions the host must receive; 0 also demands that a failure ends
  // registration without one.
  int assertions;
  // The traces the host must receive, in order.
  std::vector<std::string> traces;
};

// Sent where a failing result is turned into an exception. Cases in which the host object itself
// throws expect no such line, only the one from the catch.
std::string CheckedTrace(const std::string& message) {
  return "AAX_CheckedResult - throwing " + message;
}

std::string CaughtTrace(const std::string& message) {
  return "AAXRegisterPlugin exception caught: " + message;
}

// "E.7" matches every call at E.7; "F.3(CLS_Coll)" only those with that first argument.
bool Happened(const aaxhost::Transcript& transcript, const std::string& call) {
  // The opening parenthesis ends the position, so "C.1" cannot match a call at C.10. A closing one
  // is dropped instead, which turns "F.3(CLS_Coll)" into "F.3(CLS_Coll" and matches
  // "F.3(CLS_Coll,0,...". The call must not be empty, because its last character is read.
  std::string prefix = call;
  if (prefix.back() == ')') prefix.pop_back();
  if (prefix.find('(') == std::string::npos) prefix += "(";
  for (const std::string& line : transcript.Lines()) {
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// AaxBundleTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second ::testing::Test base.
class AaxRegistrationFailureTest : public AaxBundleTest,
                                   public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AaxRegistrationFailureTest, EndsWithItsCodeAndBalancedReferences) {
  const FailureCase& c = GetParam();
  // The rules go in before start-up because its calls count as well: in "R.0(IID_Factory)#2" the
  // first query is the one start-up makes. A rule the script refuses ends the test here, as the
  // case would otherwise run without its failure.
  for (const std::string& rule : c.script) ASSERT_TRUE(host.World().script.Add(rule)) << rule;
  // Starts true, so a failing case passes only if the flag has been cleared.
  bool definition = true;
  EXPECT_EQ(StartAndRegister(definition), c.expected);
  EXPECT_EQ(definition, c.expected == 0);
  const aaxhost::Transcript& transcript = host.World().transcript;
  for (const std::string& call : c.skipped) EXPECT_FALSE(Happened(transcript, call)) << call;
  for (const std::string& call : c.made) EXPECT_TRUE(Happened(transcript, call)) << call;
  EXPECT_EQ(static_cast<int>(host.World().assertions.size()), c.assertions);
  for (const std::string& assertion : host.World().assertions) {
    EXPECT_NE(assertion.find("err == AAX_SUCCESS (options 1)"), std::string::npos) << assertion;
  }
  // Only the texts are compared, as a whole list, so an extra, missing or reordered trace fails
  // the case.
  std::vector<std::string> traces;
  for (const auto& trace : host.World().traces) traces.push_back(trace.text);
  EXPECT_EQ(traces, c.traces);
  ExpectBalancedAfterShutdown();
}

// Name and number as the trace prints them; the number has to agree with the code the case
// scripts.
const std::string kInvalidId = "AAX_ERROR_INVALID_PARAMETER_ID (-20001)";
const std::string kNull = "AAX_ERROR_NULL_OBJECT (-20004)";

// Effect-level failures do not stop the calls after them: their codes are OR-ed, so -20004 |
// -20042 gives -19970, which has no name and is traced as unknown. AddEffect is then skipped,
// while the manufacturer and version calls still happen. With no factory at all, start-up makes no
// host services, so the failure leaves no trace; with the factory null only at the second query,
// the trace service already exists and hears the catch. An exception's own text is traced when it
// has one, and "unknown" when an integer is thrown.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AaxRegistrationFailureTest,
    ::testing::Values(FailureCase{"third property of 2-2",
                                  {"M.4#13=-20001"},
                                  -20001,
                                  {"E.7", "C.7", "C.8", "C.10"},
                                  {"M.4"},
                                  0,
                                  {CheckedTrace(kInvalidId), CaughtTrace(kInvalidId)}},
                      FailureCase{"first component call",
                                  {"K.13=-20004"},
                                  kNullObject,
                                  {"K.5", "M.4", "K.16", "E.3", "E.7", "C.7", "C.8", "C.10"},
                                  {},
                                  0,
                                  {CheckedTrace(kNull), CaughtTrace(kNull)}},
                      FailureCase{"transport node",
                                  {"K.15=-20016"},
                                  -20016,
                                  {"K.5", "E.3", "E.7", "C.7"},
                                  {},
                                  0,
                                  {CheckedTrace("AAX_ERROR_PORT_ID_OUT_OF_RANGE (-20016)"),
                                   CaughtTrace("AAX_ERROR_PORT_ID_OUT_OF_RANGE (-20016)")}},
                      FailureCase{"data-in port of 2-2",
                                  {"K.11#2=-20025"},
                                  -20025,
                                  {"E.7", "C.7", "C.8"},
                                  {"E.3"},
                                  0,
                                  {CheckedTrace("AAX_ERROR_INVALID_FIELD_INDEX (-20025)"),
                                   CaughtTrace("AAX_ERROR_INVALID_FIELD_INDEX (-20025)")}},
                      FailureCase{"process procedure registration",
                                  {"K.16=-20012"},
                                  -20012,
                                  {"E.3", "E.7", "C.7", "C.8", "C.10"},
                                  {},
                                  0,
                                  {CheckedTrace("AAX_ERROR_ACF_ERROR (-20012)"),
                                   CaughtTrace("AAX_ERROR_ACF_ERROR (-20012)")}},
                      FailureCase{"AddComponent",
                                  {"E.3=-20015"},
                                  -20015,
                                  {"E.7", "C.7", "C.8", "C.10"},
                                  {},
                                  0,
                                  {CheckedTrace("AAX_ERROR_NULL_COMPONENT (-20015)"),
                                   CaughtTrace("AAX_ERROR_NULL_COMPONENT (-20015)")}},
                      FailureCase{"AddName",
                                  {"E.4=-20001"},
                                  -20001,
                                  {"C.7"},
                                  {"E.3", "E.7", "C.8", "C.10"},
                                  3,
                                  {CheckedTrace(kInvalidId), CaughtTrace(kInvalidId)}},
                      FailureCase{"AddCategory and the GUI procedure OR-ed",
                                  {"E.5=-20004", "E.7#2=-20042"},
                                  -20004 | -20042,
                                  {"C.7"},
                                  {"C.8", "C.10"},
                                  3,
                                  {CheckedTrace("<unknown error code> (-19970)"),
                                   CaughtTrace("<unknown error code> (-19970)")}},
                      FailureCase{"AddEffect",
                                  {"C.7=-20035"},
                                  -20035,
                                  {},
                                  {"C.8", "C.10"},
                                  1,
                                  {CheckedTrace("AAX_ERROR_DUPLICATE_EFFECT_ID (-20035)"),
                                   CaughtTrace("AAX_ERROR_DUPLICATE_EFFECT_ID (-20035)")}},
                      FailureCase{"manufacturer and version results are ignored",
                                  {"C.8=-20001", "C.10=-20001", "C.9=-20001"},
                                  0,
                                  {},
                                  {"C.7", "C.8", "C.10"},
                                  0,
                                  {}},
                      FailureCase{"plug-in definition query",
                                  {"C.0(IID_PlugDef)=absent"},
                                  kNullObject,
                                  {},
                                  {"C.7"},
                                  0,
                                  {CheckedTrace(kNull), CaughtTrace(kNull)}},
                      FailureCase{"no component factory",
                                  {"R.0(IID_Factory)=absent"},
                                  kNullObject,
                                  {"F.3", "E.4"},
                                  {},
                                  0,
                                  {}},
                      FailureCase{"factory answered with null at registration",
                                  {"R.0(IID_Factory)#2=null"},
                                  kUnknownException,
                                  {"F.3(CLS_Coll)", "E.4"},
                                  {},
                                  0,
                                  {CaughtTrace("unknown")}},
                      FailureCase{"collection not made",
                                  {"F.3(CLS_Coll)=absent"},
                                  kNullObject,
                                  {"C.7", "C.8"},
                                  {"E.4", "E.7"},
                                  1,
                                  {CheckedTrace(kNull), CaughtTrace(kNull)}},
                      FailureCase{"host object throws a standard exception",
                                  {"E.4=throw"},
                                  kUnknownException,
                                  {"E.5", "C.7"},
                                  {},
                                  0,
                                  {CaughtTrace("host object E1 failed at position 4")}},
                      FailureCase{"host object throws an integer",
                                  {"K.15#2=throw-int"},
                                  kUnknownException,
                                  {"E.7", "C.7"},
                                  {"E.3"},
                                  0,
                                  {CaughtTrace("unknown")}},
                      FailureCase{"host query throws",
                                  {"M.0(IID_PMap3)=throw"},
                                  kUnknownException,
                                  {"M.4", "C.7"},
                                  {},
                                  0,
                                  {CaughtTrace("host object M1 refused the query")}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
      // GoogleTest does not accept spaces or punctuation in a parameter name, so "third property
      // of 2-2" becomes "third_property_of_2_2". Names must stay unique: labels that differ only
      // in punctuation would collide.
      std::string name;
      for (const char c : std::string(info.param.what)) {
        // std::isalnum is undefined for negative values other than EOF, which a plain char can
        // hold, hence the cast.
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

// Start-up itself: a factory answered with null, or a throwing factory, ends in the
// entry point's catch-all without crossing it, and leaves the host's counts balanced.
struct StartUpCase {
  const char* rule;
};

// This suite has no name generator, so its cases are numbered from 0 and inserting one renumbers
// those after it.
class AaxStartUpFailureTest : public AaxBundleTest,
                              public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(AaxStartUpFailureTest, EndsInTheCatchAll) {
  ASSERT_TRUE(host.World().script.Add(GetParam().rule));
  // The code tells the catch-all apart from an ordinary error result, which an absent factory
  // would not produce here: registration is still reached in that case.
  EXPECT_EQ(Entries().startup(host.Root()), aaxhost::kEntryPointCaught);
  EXPECT_TRUE(host.World().traces.empty());  // no host services exist to hear it
  ExpectBalancedAfterShutdown();
}

// With "F.3#3=throw-int" the trace and diagnostic services are already made when the request for
// the third throws, so the balance check covers a half-finished start-up. The other rules fail at
// the factory query or at the first service.
INSTANTIATE_TEST_SUITE_P(Outcomes, AaxStartUpFailureTest,
                         ::testing::Values(StartUpCase{"R.0(IID_Factory)=null"},
                                           StartUpCase{"F.3=throw"}, StartUpCase{"F.3#3=throw-int"},
                                           StartUpCase{"R.0(IID_Factory)=throw"}));

// A throwing trace service never lets its exception cross the entry point either.
TEST_F(AaxBundleTest, ThrowingTraceServiceIsContained) {
  host.World().script.Add("E.4=-20001");
  // The failing AddName makes the module send traces, and each of them now throws, including the
  // one sent while the first error is being handled.
  host.World().script.Add("t.4=throw");
  bool definition = false;
  const Result result = StartAndRegister(definition);
  // Both outcomes are accepted: the original code survives, or the trace's exception replaces it
  // and ends in the catch-all. The test fixes only that nothing escapes and that the references
  // still balance.
  EXPECT_TRUE(result == -20001 || result == aaxhost::kEntryPointCaught) << result;
  ExpectBalancedAfterShutdown();
}

}  // namespace
