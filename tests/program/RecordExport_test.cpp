// Whole-program record screen: the export panel typed into on a private X server writes the character file under its plain name.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// Puts the exportable fighter into the party, opens the record screen and
// its export panel, and reports the typed name whenever it changes.
const char kScript[] =
    "local ticks = 0\n"
    "function tick_cucumber()\n"
    "  ticks = ticks + 1\n"
    "  if ticks == 2 then\n"
    "    TestHook_ShowCharacter('VNRECCH')\n"
    "    Meridian_ActivateRecord(0)\n"
    "    characterScreen:OnExportButtonClick()\n"
    "    print('record export open=' .. tostring(Meridian_IsMenuOnStack('CHARACTER_EXPORT')))\n"
    "  end\n"
    "  if ticks > 2 and characterExportCharacterEdit ~= lastEdit then\n"
    "    lastEdit = characterExportCharacterEdit\n"
    "    print('record edit=[' .. tostring(lastEdit) .. ']')\n"
    "  end\n"
    "end\n";

TEST(RecordExport, TheTypedNameBecomesAPlainFileName) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--character", "--record", "--name", "RecordExport",
                           "--user-folder", home.str() + "/Documents/RecordExport", "--option",
                           "Program Options/Cucumber/1", "--cucumber", kScript}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("RecordExport - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: record export open=1", 120000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: record edit=[]", 60000)) << run.log();

  // The edit field (40 60 320 30 on the 1024 x 768 virtual screen) takes
  // the name; Return ends it; done (40 110 160 40) exports.
  const size_t typedFrom = run.log().size();
  ASSERT_TRUE(x.Click(window, 60, 75));
  ASSERT_TRUE(x.Type(window, "a/b:c"));
  ASSERT_TRUE(run.WaitForLogAfter(typedFrom, "record edit=[a/b:c]", 60000)) << run.log();
  ASSERT_TRUE(x.KeyDown(window, "Return"));
  ASSERT_TRUE(x.KeyUp(window, "Return"));
  ASSERT_TRUE(x.Click(window, 120, 130));
  const std::filesystem::path file = std::filesystem::path(home.str()) / "Documents" / "RecordExport" / "characters" /
                                     "a_b_c.chr";
  EXPECT_TRUE(XServer::WaitUntil([&] { return std::filesystem::exists(file); }, 60000)) << run.log();
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
