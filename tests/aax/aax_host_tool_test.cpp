// ombrel-aax-host on the built bundle: its two commands, its script option and its
// failures for bad arguments.
#include <gtest/gtest.h>

#include <string>

#include "aax_bundle_support.h"

namespace {

using aax_test::RunCommand;

std::string Tool(const std::string& arguments) {
  return std::string("'") + aax_test::kToolPath + "' " + arguments + " 2>&1";
}

std::string Bundle() { return std::string(" --bundle '") + aax_test::kBundlePath + "'"; }

TEST(AaxHostTool, RegisterPrintsTranscriptDescriptionAndBalance) {
  int status = -1;
  const std::string output = RunCommand(Tool("register" + Bundle()), status);
  EXPECT_EQ(status, 0) << output;
  for (const char* expected :
       {"== ACFStartup", "== ACFRegisterPlugin", "F.3(CLS_Coll,0,IID_Coll) -> 0",
        "K.15(7,3,\"Transport\",65535) -> 0", "result 0, plug-in definition received",
        "effect \"com.Drovenic.aax.OmbrelV2nogpu\"", "host references: balanced", "a.2() -> 0"}) {
    EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
  }
}

TEST(AaxHostTool, RegisterWithAScriptShowsTheFailure) {
  int status = -1;
  const std::string output =
      RunCommand(Tool("register" + Bundle() + " --script 'M.4#13=-20001'"), status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("result -20001, plug-in definition none"), std::string::npos) << output;
  EXPECT_NE(output.find("AAXRegisterPlugin exception caught: AAX_ERROR_INVALID_PARAMETER_ID"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("host references: balanced"), std::string::npos) << output;
}

TEST(AaxHostTool, LifecycleShowsTheEntryPointAnswers) {
  int status = -1;
  const std::string output = RunCommand(Tool("lifecycle" + Bundle()), status);
  EXPECT_EQ(status, 0) << output;
  for (const char* expected :
       {"live objects 0", "version 0x0000020300D5E5B4", "== ACFStartup again",
        "result 0, component null", "result -20009, factory null", "host references: balanced"}) {
    EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
  }
}

TEST(AaxHostTool, BadArgumentsFailWithUsage) {
  int status = -1;
  EXPECT_NE(RunCommand(Tool(""), status).find("usage:"), std::string::npos);
  EXPECT_EQ(status, 1);
  EXPECT_NE(RunCommand(Tool("render"), status).find("unknown command"), std::string::npos);
  EXPECT_EQ(status, 1);
  EXPECT_NE(RunCommand(Tool("register --script nonsense"), status).find("not a script rule"),
            std::string::npos);
  EXPECT_EQ(status, 1);
  EXPECT_NE(RunCommand(Tool("register --bundle /nonexistent"), status).find("cannot open"),
            std::string::npos);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(RunCommand(Tool("--help"), status).find("usage:"), 0u);
  EXPECT_EQ(status, 0);
}

}  // namespace
