/*
 * Pins what building, copying, throwing and reporting the engine's exceptions leave in the log, on
 * the terminal and in the message box. Log checks compare whole lists of lines, so a surplus line
 * fails as surely as a missing one. The static assertions fix the size and copyability that
 * catching and copying by a base type rely on. The cases where report ends the process run in a
 * child through EXPECT_EXIT.
 */
#include "io/DataCorruptedException.h"
#include "io/FileNotFoundException.h"
#include "io/IOException.h"
#include "gr/GraphicsException.h"
#include "lang/Exception.h"
#include "lang/FormatException.h"
#include "lang/OutOfMemoryException.h"
#include "lang/ThreadInterruptedException.h"
#include "lang/Throwable.h"
#include "lua/LuaException.h"
#include "support/LogCapture.h"
#include "support/MessageBoxStub.h"
#include "support/OutputCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <unistd.h>

using lang::Format;
using platform::MessageBoxResult;

namespace {

// Value types of one message each and its place in a script, without
// virtual functions or fields of their own.
template <class E>
constexpr bool isPlainMessage() {
  // Equal sizes mean a derived exception adds no data to its Format and String, so copying one as
  // its base, as CopiesAndThrowsDoNotLog does, cuts nothing off. A new field in any listed type
  // breaks the build here.
  return !std::is_polymorphic<E>::value &&
         sizeof(E) == sizeof(Format) + sizeof(lang::String) &&
         std::is_copy_constructible<E>::value;
}
static_assert(isPlainMessage<lang::Throwable>(), "");
static_assert(isPlainMessage<lang::Exception>(), "");
static_assert(isPlainMessage<lang::FormatException>(), "");
static_assert(isPlainMessage<lang::OutOfMemoryException>(), "");
static_assert(isPlainMessage<lang::ThreadInterruptedException>(), "");
static_assert(isPlainMessage<io::IOException>(), "");
static_assert(isPlainMessage<io::FileNotFoundException>(), "");
static_assert(isPlainMessage<io::DataCorruptedException>(), "");
static_assert(isPlainMessage<lua::LuaException>(), "");
static_assert(isPlainMessage<gr::GraphicsException>(), "");

const char* const kLine = "Created Throwable( \"Failed to read 12 bytes from a.dat\" )\n";

// The arguments stand in the opposite order to the placeholders: {1} takes 12 and {0} takes the
// file name, so the expected text also proves selection by index.
Format readFailure() { return Format("Failed to read {1} bytes from {0}", "a.dat", 12); }

// The logged line says Throwable whatever E is, so one expected line serves each type. The capture
// must exist before e, or the line would be missed.
template <class E>
void expectOneLineOnConstruction() {
  support::LogCapture log;
  E e(readFailure());
  EXPECT_EQ(log.lines(), std::vector<std::string>{kLine});
  EXPECT_TRUE(e.getMessageText() == "Failed to read 12 bytes from a.dat");
}

TEST(ThrowableTest, ConstructionLogsOneLine) {
  expectOneLineOnConstruction<lang::Throwable>();
  expectOneLineOnConstruction<lang::Exception>();
  expectOneLineOnConstruction<lang::FormatException>();
  expectOneLineOnConstruction<lang::ThreadInterruptedException>();
  expectOneLineOnConstruction<io::IOException>();
  expectOneLineOnConstruction<io::FileNotFoundException>();
  expectOneLineOnConstruction<io::DataCorruptedException>();
}

TEST(ThrowableTest, EmptyConstructionLogsAnEmptyMessage) {
  support::LogCapture log;
  lang::Exception e;
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Created Throwable( \"\" )\n"});
}

TEST(ThrowableTest, LoggedTextIsCutTo255Bytes) {
  std::string text(300, 'm');
  // Index 254 is the 255th byte, the last one kept. A cut one byte earlier would lose the L, and
  // one byte later would add an m. The fixed words around the message do not count towards the
  // 255.
  text[254] = 'L';
  support::LogCapture log;
  lang::Exception e(Format("{0}", text.c_str()));
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"Created Throwable( \"" + text.substr(0, 255) + "\" )\n"});
  EXPECT_EQ(e.getMessageText().length(), 300);
}

TEST(ThrowableTest, CopiesAndThrowsDoNotLog) {
  support::LogCapture log;
  try {
    io::throwIOException(io::IOException(readFailure()));
  } catch (const lang::Exception& e) {
    lang::Exception copy(e);
    // Despite the equals sign this is a copy construction; the line after it tests assignment.
    lang::Exception assigned = copy;
    assigned = e;
    EXPECT_TRUE(assigned.getMessageText() == "Failed to read 12 bytes from a.dat");
  }
  EXPECT_EQ(log.count(kLine), 1);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(ThrowableTest, OutOfMemoryIsSilentAndEmpty) {
  support::LogCapture log;
  try {
    lang::throwOutOfMemory();
  } catch (const lang::Exception& e) {
    EXPECT_TRUE(e.getMessageText().empty());
    EXPECT_EQ(e.getMessage().argCount(), 0);
  }
  lang::OutOfMemoryException constructed;
  lang::OutOfMemoryException copied(constructed);
  EXPECT_TRUE(log.lines().empty());
}

TEST(ThrowableTest, MalformedMessageBecomesFormatException) {
  support::LogCapture log;
  // In "{x}" the brace is at 0 and the x at 1, hence the position in the message. Only the
  // FormatException logs; the Exception under construction adds no line.
  EXPECT_THROW(lang::Exception(Format("{x}")), lang::FormatException);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{
                "Created Throwable( \"Failed to format \"{x}\", digit expected at 1\" )\n"});
}

TEST(ThrowableTest, ReportLogsAndShowsBoxThenReturnsOnRetryOrIgnore) {
  for (MessageBoxResult answer : {MessageBoxResult::Retry, MessageBoxResult::Ignore}) {
    // Built ahead of the capture, so that its own "Created Throwable" line stays out of the log
    // compared below.
    lang::Exception e(Format("Unable to load {0}", "gamelogic.lua"));
    support::MessageBoxStub box(answer);
    support::LogCapture log;
    support::OutputCapture out(STDOUT_FILENO);
    e.report();
    // The box is the one report on the terminal; the line goes to the log.
    EXPECT_EQ(out.finish(), "");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"EXCEPTION: Unable to load gamelogic.lua\n"});
    ASSERT_EQ(box.boxes().size(), 1u);
    EXPECT_EQ(box.boxes()[0].title, "C++ Exception Generated!");
    EXPECT_EQ(box.boxes()[0].text, "Unable to load gamelogic.lua");
    EXPECT_EQ(box.boxes()[0].buttons, platform::MessageBoxButtons::AbortRetryIgnore);
  }
}

TEST(ThrowableTest, ReportFormatsLongMessagesWhole) {
  // The message comes to 15 + 700 = 715 bytes, well past the 255 at which the construction line is
  // cut; the box must not share that limit.
  std::string name(700, 'n');
  lang::Exception e(Format("Unable to load {0}", name.c_str()));
  support::MessageBoxStub box(MessageBoxResult::Ignore);
  support::OutputCapture out(STDOUT_FILENO);
  e.report();
  out.finish();
  ASSERT_EQ(box.boxes().size(), 1u);
  EXPECT_EQ(box.boxes()[0].text, "Unable to load " + name);
}

TEST(ThrowableDeathTest, ReportAbortEndsTheProgramWithMinusOne) {
  lang::Exception e(Format("fatal {0}", 1));
  // An exit code of -1 reaches the parent as its low eight bits, 255. The exit(0) after report
  // makes a report that returns fail the test.
  EXPECT_EXIT(
      {
        support::MessageBoxStub box(MessageBoxResult::Abort);
        e.report();
        std::exit(0);
      },
      testing::ExitedWithCode(255), "");
}

TEST(ThrowableDeathTest, UnattendedAbortAnswerEndsTheProgram) {
  lang::Exception e(Format("fatal {0}", 2));
  // No stub here: the answer comes from the environment, set inside the child so that the other
  // tests do not see it. The last argument is a pattern matched against stderr, so the plus signs
  // are escaped.
  EXPECT_EXIT(
      {
        setenv("TREBUCHET_HEADLESS", "1", 1);
        setenv("TREBUCHET_BOX_ANSWER", "Abort", 1);
        e.report();
        std::exit(0);
      },
      testing::ExitedWithCode(255), "C\\+\\+ Exception Generated!: fatal 2");
}

} // namespace
