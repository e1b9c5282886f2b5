// Checked text files in code page 932: what the writer puts on disk, how the reader cuts
// lines, the input/output errors with their messages, and the code page 932 conversion.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/TextFile.h"

using Platform::Cp932ToUtf8;
using Platform::EInOutError;
using Platform::TextFileReader;
using Platform::TextFileWriter;
using Platform::Utf8ToCp932;

namespace {

// GoogleTest builds a new fixture object for each test, so each test gets a folder of its own and
// can reuse plain file names. The suites below are aliases of this one type.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "magest-textfile-XXXXXX").string();
        // mkdtemp writes the generated name over the X characters, so it needs the string's own
        // writable buffer. If it fails, SetUp returns before folder_ is set, and GoogleTest does
        // not run the test body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // Binary mode keeps CR LF and Ctrl-Z as they are on disk. The file is opened anew on each
    // call, so a test can look at it while a writer still holds it open. A file that cannot be
    // opened reads as "".
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the code under test opens it. Opening also truncates, so a loop over
        // cases can reuse one path.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path folder_;
};

// The message of the EInOutError that f raises ("" when it raises none).
template <typename F>
std::string IoErrorOf(F&& f) {
    // Only EInOutError is turned into text. An exception of another type passes through and fails
    // the test that called this.
    try {
        f();
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "";
}

// UTF-8 spellings of the Japanese texts used below.
const std::string kDataDots = "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF...";  // データ...
const std::string kStimulus = "\xE5\x88\xBA\xE6\xBF\x80\xE5\x80\xA4";     // 刺激値

}  // namespace

// ---- writing ----

using TextFileWriterTest = TempFolder;

// Covers both routes into a line: Write takes UTF-8 and converts it, while WriteBytes puts out
// bytes that are already in code page 932.
TEST_F(TextFileWriterTest, WritesCodePage932LinesEndedByCrLf) {
    const std::string path = PathOf("report.txt");
    TextFileWriter f;
    f.Rewrite(path);
    f.Write(kDataDots);
    f.WriteLn();
    // Two calls build one line: "1," and "10" reach the disk as "1,10", with nothing added between
    // them.
    f.Write("1,");
    f.Write("10");
    f.WriteLn();
    // This is the writer's own WriteBytes, not the fixture's helper. 83 66 is not valid UTF-8, so
    // Write would refuse it; here it must come out unchanged.
    f.WriteBytes("\x83\x66");
    f.WriteLn();
    f.Close();
    // データ in code page 932 is 83 66 81 5B 83 5E (the Shift-JIS code table).
    EXPECT_EQ(ReadBytes(path), "\x83\x66\x81\x5B\x83\x5E...\r\n1,10\r\n\x83\x66\r\n");
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(TextFileWriterTest, RewriteEmptiesAnExistingFile) {
    const std::string path = PathOf("old.csv");
    // The old content is longer than the new, so any of it left behind by an open without
    // truncation would show after "x" and its line end.
    WriteBytes(path, "a much longer old content\r\n");
    TextFileWriter f;
    f.Rewrite(path);
    f.Write("x");
    f.WriteLn();
    f.Close();
    EXPECT_EQ(ReadBytes(path), "x\r\n");
}

TEST_F(TextFileWriterTest, EachLineIsOnDiskWhenItsLineEndIsWritten) {
    const std::string path = PathOf("lines.txt");
    TextFileWriter f;
    f.Rewrite(path);
    f.Write("first");
    // Without a line end the text is still held by the writer, so the file exists but is empty.
    EXPECT_EQ(ReadBytes(path), "");
    f.WriteLn();
    EXPECT_EQ(ReadBytes(path), "first\r\n");
    f.Write("tail");
    f.Close();  // text after the last line end goes out unchanged
    EXPECT_EQ(ReadBytes(path), "first\r\ntail");
}

// Destruction and Close differ on an unfinished line: Close writes it out, as the test above
// shows, while the destructor drops it.
TEST_F(TextFileWriterTest, TheDestructorClosesWithoutRaising) {
    const std::string path = PathOf("dropped.txt");
    {
        TextFileWriter f;
        f.Rewrite(path);
        f.Write("kept");
        f.WriteLn();
        f.Write("never ended");
    }
    // "never ended" is missing because no WriteLn followed it; the finished line was already on
    // disk.
    EXPECT_EQ(ReadBytes(path), "kept\r\n");
    {
        TextFileWriter full;
        // On Linux each write to /dev/full fails with "No space left on device". An exception
        // leaving a destructor would end the whole test program, so reaching the end of this block
        // is the check.
        full.Rewrite("/dev/full");
        full.Write("pending");  // dropped silently on destruction
    }
}

TEST_F(TextFileWriterTest, BufferedLinesGoOutWhenTheBufferFillsAtFlushAndOnDestruction) {
    const std::string path = PathOf("buffered.txt");
    const std::string line(99, 'x');  // 101 bytes with its line end
    {
        TextFileWriter f;
        f.Rewrite(path);
        // With buffering on, WriteLn no longer sends the line to disk. It waits for a full buffer,
        // a Flush or the destructor.
        f.SetBuffered(true);
        f.Write("first");
        f.WriteLn();
        EXPECT_EQ(ReadBytes(path), "") << "a line kept in the buffer";
        f.Flush();
        EXPECT_EQ(ReadBytes(path), "first\r\n");
        // Lines gather until the buffer is full, then go out together.
        std::size_t written = 0;
        // The file holds the 7 bytes of "first" and its line end until the buffer first goes out,
        // so any other size ends the loop.
        while (ReadBytes(path).size() == 7) {
            f.Write(line);
            f.WriteLn();
            ++written;
        }
        // The count is the smallest number of 101-byte lines that together exceed the buffer. For
        // example, 1000 bytes would give 1000 / 101 + 1 = 10: nine lines take 909 bytes and still
        // fit, the tenth would make 1010.
        EXPECT_EQ(written, TextFileWriter::BufferSize / 101 + 1);
        f.Write("last");
        f.WriteLn();
    }  // an error unwinding past the file still leaves every line given to it on disk
    // Read only after the block has ended, because the last line is still in the buffer until the
    // destructor writes it.
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "last\r\n");
    // The exact total shows that no line was lost or written twice: 7 bytes for the first line,
    // 101 for each gathered one and 6 for "last" with its line end.
    EXPECT_EQ(bytes.size(), 7 + (TextFileWriter::BufferSize / 101 + 1) * 101 + 6);
}

TEST_F(TextFileWriterTest, BufferedFailureShowsAtFlush) {
    TextFileWriter f;
    f.Rewrite("/dev/full");
    f.SetBuffered(true);
    f.Write("line");
    f.WriteLn();  // kept: no error yet
    // The error names the file although it comes up in Flush, long after the line was handed over.
    // The line is still undeliverable when f is destroyed, and that must stay silent.
    EXPECT_NE(IoErrorOf([&] { f.Flush(); }).find("/dev/full"), std::string::npos);
}

TEST_F(TextFileWriterTest, FailuresRaiseInOutErrorNamingFileAndCause) {
    const std::string missing = PathOf("no/such/folder/x.txt");
    const std::string folder = folder_.string();
    // A long name with an escape byte: quoted briefly, the escape shown as text.
    const std::string folderOfLong = PathOf("no/");
    const std::string longName = folderOfLong + "\x1b" + std::string(100, 'x') + ".txt";
    // Keeps the subtraction 59 - folderOfLong.size() below from wrapping around, since both
    // operands are unsigned.
    ASSERT_LT(folderOfLong.size(), 59u) << "the test needs a shorter temporary folder";
    // The quotation shows 60 characters: the folder, the escape byte counted as one although it
    // prints as four, and as many x as remain. With a 40-character folder that is 40 + 1 + 19.
    const std::string longQuoted = "\"" + folderOfLong + "\\x1b" + std::string(59 - folderOfLong.size(), 'x') +
                                   "...\" (" + std::to_string(longName.size()) + " bytes)";
    struct Case {
        const char* name;
        // The lambdas capture the path strings above by reference, so the table must not outlive
        // this test body. Each action creates its own writer, which is destroyed while the
        // exception unwinds; its destructor must not raise a second one.
        std::function<void()> action;
        std::string message;  // cause texts: strerror of the failing call
    };
    const Case cases[] = {
        {"missing folder",
         [&] {
             TextFileWriter f;
             f.Rewrite(missing);
         },
         "Cannot create file \"" + missing + "\": No such file or directory"},
        {"a directory as the path",
         [&] {
             TextFileWriter f;
             f.Rewrite(folder);
         },
         "Cannot create file \"" + folder + "\": Is a directory"},
        {"a long name with an escape byte in a missing folder",
         [&] {
             TextFileWriter f;
             f.Rewrite(longName);
         },
         "Cannot create file " + longQuoted + ": No such file or directory"},
        {"a full device fails at the first line end",
         [&] {
             TextFileWriter f;
             f.Rewrite("/dev/full");
             f.Write("x");
             // Write only collects the text, so the device's error first appears here.
             f.WriteLn();
         },
         "Cannot write to file \"/dev/full\": No space left on device"},
        {"a full device fails at the close for text without a line end",
         [&] {
             TextFileWriter f;
             f.Rewrite("/dev/full");
             f.Write("x");
             // Close has to write the pending "x" and therefore reports the failure that the
             // destructor would swallow.
             f.Close();
         },
         "Cannot write to file \"/dev/full\": No space left on device"},
        {"a character outside code page 932",
         [&] {
             TextFileWriter f;
             f.Rewrite(PathOf("e.txt"));
             // The conversion happens in Write, so the error comes before any line end. C3 A9
             // decodes to (0x03 << 6) + 0x29 = 0xE9, which the message prints with four digits.
             f.Write("caf\xC3\xA9");
         },
         "Cannot write to file \"" + PathOf("e.txt") +
             "\": the character \"\xC3\xA9\" (U+00E9) has no code page 932 form"},
        {"a character beyond the basic plane",
         [&] {
             TextFileWriter f;
             f.Rewrite(PathOf("e.txt"));
             // A code point above U+FFFF is printed with six digits, here 01F600.
             f.Write("1\xF0\x9F\x98\x80");
         },
         "Cannot write to file \"" + PathOf("e.txt") +
             "\": the character \"\xF0\x9F\x98\x80\" (U+01F600) has no code page 932 form"},
        {"bytes that are not UTF-8",
         [&] {
             TextFileWriter f;
             f.Rewrite(PathOf("e.txt"));
             // FF cannot occur in UTF-8, so there is no character to show and the message names
             // the byte itself.
             f.Write("1\xFF");
         },
         "Cannot write to file \"" + PathOf("e.txt") + "\": the byte 0xFF is not UTF-8"},
        {"writing to a file never opened",
         [&] {
             TextFileWriter f;
             // No path was ever given, hence the empty quotation in the message.
             f.Write("x");
         },
         "Cannot write to file \"\": the file is not open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared. An action that raises nothing yields "" and fails here
        // too.
        EXPECT_EQ(IoErrorOf(c.action), c.message);
    }
}

TEST_F(TextFileWriterTest, FailingLineLeavesTheLinesBeforeIt) {
    const std::string path = PathOf("partial.txt");
    TextFileWriter f;
    f.Rewrite(path);
    f.Write("ok");
    f.WriteLn();
    // The refused text must leave nothing behind in the pending line; otherwise Close, which
    // writes an unfinished line, would add it to the file.
    EXPECT_THROW(f.Write("\xC3\xA9"), EInOutError);
    f.Close();
    EXPECT_EQ(ReadBytes(path), "ok\r\n");
}

TEST_F(TextFileWriterTest, StandardOutputIsWrittenAndLeftOpen) {
    const std::string path = PathOf("stdout.txt");
    // Empties the C library's buffer while descriptor 1 still leads to the real output. Text left
    // in it could otherwise be flushed into the test file later.
    std::fflush(stdout);
    // Keeps a second descriptor for the real output, the only way back once dup2 has replaced
    // descriptor 1.
    const int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, STDOUT_FILENO);
    ::close(fd);
    {
        TextFileWriter f;
        f.RewriteStandardOutput();
        EXPECT_EQ(f.Path(), "<standard output>");
        f.Write(kStimulus);
        f.WriteLn();
        f.Close();
    }
    // Writes straight to the descriptor: had Close closed it, the call would fail. The "!" it
    // leaves shows up after the line in the file's expected bytes.
    const bool stillOpen = ::write(STDOUT_FILENO, "!", 1) == 1;
    // The real output is put back before the two expectations below, so that their failure
    // messages do not end up in the test file.
    dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ReadBytes(path), "\x8E\x68\x8C\x83\x92\x6C\r\n!");  // 刺激値 in code page 932
}

// ---- reading ----

using TextFileReaderTest = TempFolder;

namespace {

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // the lines read until Eof
};

// Some literals are split after \x1A because a following "b" would be read as another hex digit.
// The NUL case gives its lengths explicitly, 6 bytes with the LF and 5 without, since a plain
// literal would stop at the NUL.
const ReadCase kReadCases[] = {
    {"LF endings", "a\nb\n", {"a", "b"}},
    {"CR LF endings", "a\r\nb\r\n", {"a", "b"}},
    {"no line end after the last line", "a\r\nb", {"a", "b"}},
    {"a lone CR is dropped and ends nothing", "a\rb\r\nc\r", {"ab", "c"}},
    {"CR CR LF ends one line", "a\r\r\nb", {"a", "b"}},
    {"an extra line end gives an empty line", "a\r\n\r\n", {"a", ""}},
    {"a Ctrl-Z ends the input",
     "a\r\n\x1A"
     "b\r\n",
     {"a"}},
    {"a Ctrl-Z inside a line ends it",
     "a\x1A"
     "b",
     {"a"}},
    {"an empty file has no line", "", {}},
    {"a blank line in the middle", "a\n\nb", {"a", "", "b"}},
    {"NUL and high bytes are kept", std::string("a\0\x83\x66\xFF\n", 6), {std::string("a\0\x83\x66\xFF", 5)}},
};

}  // namespace

TEST_F(TextFileReaderTest, LinesEndAtLfOrCrLfAndTheInputAtCtrlZ) {
    const std::string path = PathOf("in.txt");
    for (const auto& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // Replaces the file of the case before, which its reader has closed by then.
        WriteBytes(path, c.bytes);
        TextFileReader f;
        f.Reset(path);
        // The limit of ten lines in the loop stops a reader whose Eof never turns true; the
        // comparison then fails instead of the test hanging.
        std::vector<std::string> lines;
        while (!f.Eof() && lines.size() < 10) lines.push_back(f.ReadLn());
        EXPECT_EQ(lines, c.lines);
        // Reading past the end is not an error, and it must not undo the end state that Eof
        // reports next.
        EXPECT_EQ(f.ReadLn(), "");  // reading at the end gives the empty line
        EXPECT_TRUE(f.Eof());
        f.Close();
        EXPECT_FALSE(f.IsOpen());
    }
}

TEST_F(TextFileReaderTest, ALongLineHasNoLimit) {
    const std::string path = PathOf("long.txt");
    // 3 << 20 is 3145728 bytes, 48 of the reader's 64 KiB blocks, so the line has to be put
    // together from many reads.
    const std::string line(3 << 20, 'x');
    WriteBytes(path, line + "\r\nend");
    TextFileReader f;
    f.Reset(path);
    EXPECT_EQ(f.ReadLn(), line);
    EXPECT_EQ(f.ReadLn(), "end");
    EXPECT_TRUE(f.Eof());
}

// The reader takes the file in blocks of 64 KiB: a CR LF, a lone CR or a Ctrl-Z on either side
// of a block's end reads as anywhere else, and a line read into the same string keeps nothing of
// the line before.
TEST_F(TextFileReaderTest, LineEndsAcrossTheReadersBlocksReadAsAnywhereElse) {
    const std::string path = PathOf("blocks.txt");
    // With 65536 bytes to a block, block - 1 letters put the next byte at offset 65535, the last
    // of the first block. A full block of letters puts it at offset 65536, the first of the
    // second.
    const std::size_t block = 1 << 16;
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR last of a block, LF first of the next",
         std::string(block - 1, 'x') + "\r\nnext",
         {std::string(block - 1, 'x'), "next"}},
        {"a lone CR last of a block", std::string(block - 1, 'x') + "\ry\n", {std::string(block - 1, 'x') + "y"}},
        {"Ctrl-Z first of a block", std::string(block, 'x') + "\x1A" + "after", {std::string(block, 'x')}},
        {"a short line after a long one",
         std::string(block + 10, 'x') + "\nab\n",
         {std::string(block + 10, 'x'), "ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        TextFileReader f;
        f.Reset(path);
        std::vector<std::string> lines;
        // Starts with text in it, so that a ReadLn that appended instead of replacing would show
        // on the first line already.
        std::string line = "left over";
        while (!f.Eof() && lines.size() < 10) {
            f.ReadLn(line);
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(TextFileReaderTest, OpeningFailuresRaiseInOutErrorNamingFileAndCause) {
    const std::string missing = PathOf("missing.csv");
    const std::string folder = folder_.string();
    struct Case {
        const char* name;
        std::string path;
        std::string message;  // cause texts: strerror of the failing call
    };
    const Case cases[] = {
        {"missing file", missing, "Cannot open file \"" + missing + "\": No such file or directory"},
        {"a directory", folder, "Cannot open file \"" + folder + "\": Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextFileReader f;
        // POSIX lets a directory be opened for reading and fails only the read that follows, so
        // Reset itself has to detect that case for the error to come at this point.
        EXPECT_EQ(IoErrorOf([&] { f.Reset(c.path); }), c.message);
        // A failed Reset must leave the reader closed, not half open.
        EXPECT_FALSE(f.IsOpen());
    }
    if (geteuid() != 0) {  // root reads everything
        const std::string locked = PathOf("locked.csv");
        WriteBytes(locked, "x\n");
        // Removing a file needs write permission on its folder, not on the file, so TearDown can
        // still delete this one.
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        TextFileReader f;
        EXPECT_EQ(IoErrorOf([&] { f.Reset(locked); }), "Cannot open file \"" + locked + "\": Permission denied");
    }
}

TEST_F(TextFileReaderTest, ReadingAClosedFileRaises) {
    TextFileReader f;
    // The reader was never given a path, so the message quotes an empty one.
    EXPECT_EQ(IoErrorOf([&] { f.ReadLn(); }), "Cannot read file \"\": the file is not open");
}

// ---- whole files ----

using FileBytesTest = TempFolder;

// TFileBytes holds what ReadFileBytes reads, and a release leaves the bytes after it as read.
TEST_F(FileBytesTest, HoldsTheFilesBytesAndKeepsThoseAfterARelease) {
    std::string large;
    // The running number makes each row different, so bytes taken from a wrong offset would not
    // match. The loop stops at 12390 bytes, the first row end at or past 3 * 4096 + 100 = 12388.
    for (int i = 0; large.size() < 3 * 4096 + 100; ++i) large += std::to_string(i) + ",row\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"empty", ""}, {"one byte", "x"}, {"several pages", large}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("bytes.csv");
        WriteBytes(path, c.bytes);
        // The object lives for one pass of the loop only, so the file is not rewritten while it is
        // in use.
        Platform::TFileBytes file(path);
        EXPECT_EQ(file.Bytes(), Platform::ReadFileBytes(path));
        // For the large text this is 12390 / 2 = 6195, inside the second 4096 bytes and not on a
        // multiple of 4096. For the empty and the one-byte text it is 0, a release of nothing.
        const std::size_t middle = c.bytes.size() / 2;
        file.ReleaseBefore(middle);
        // Only the bytes from middle on are compared; those before it must not be read once they
        // have been released.
        EXPECT_EQ(file.Bytes().substr(middle), c.bytes.substr(middle));
        // Releasing up to the very end must be accepted, also for an empty file, where the end is
        // 0.
        file.ReleaseBefore(c.bytes.size());
    }
}

TEST_F(FileBytesTest, FailuresRaiseInOutErrorAsReadFileBytesDoes) {
    const std::string missing = PathOf("missing.csv");
    const std::string folder = folder_.string();
    for (const std::string& path : {missing, folder}) {
        SCOPED_TRACE(path);
        const std::string expected = IoErrorOf([&] { Platform::ReadFileBytes(path); });
        // Without this check, two calls that both raised nothing would compare equal as "" and the
        // test would pass.
        EXPECT_NE(expected, "");
        EXPECT_EQ(IoErrorOf([&] { Platform::TFileBytes file(path); }), expected);
    }
}

// ---- code page 932 ----

TEST(Cp932, AsciiIsTheSameByteForByteBothWays) {
    // Code page 932 keeps 0x5C as the backslash and 0x7E as the tilde (U+005C, U+007E).
    std::string ascii;
    // Starts at 0, so NUL and the other control bytes, Ctrl-Z included, must pass through
    // unchanged: the end-of-input rule belongs to the reader, not to the conversion.
    for (int c = 0; c < 128; ++c) ascii.push_back(static_cast<char>(c));
    std::string out;
    ASSERT_TRUE(Cp932ToUtf8(ascii, out));
    EXPECT_EQ(out, ascii);
    // out still holds the result of the first conversion, so the comparison after this also shows
    // that the output is replaced and not appended to.
    ASSERT_TRUE(Utf8ToCp932(ascii, out));
    EXPECT_EQ(out, ascii);
    // The same two bytes next to a double-byte character go through iconv, not the ASCII path.
    ASSERT_TRUE(Cp932ToUtf8("\x83\x66\x5C\x7E", out));
    EXPECT_EQ(out, "\xE3\x83\x87\\~");
}

// Each pair is converted in both directions, so only characters whose mapping is the same both
// ways belong in this table.
TEST(Cp932, JapaneseTextRoundTrips) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp932;  // source: the Shift-JIS code table with the Windows extensions
    };
    // In the 5C case the second byte of each character equals an ASCII backslash, so code that
    // handled single bytes would take it for one. Half-width katakana take one byte in code page
    // 932 but three in UTF-8.
    const Case cases[] = {
        {"katakana and dots", kDataDots, "\x83\x66\x81\x5B\x83\x5E..."},
        {"kanji", kStimulus, "\x8E\x68\x8C\x83\x92\x6C"},
        {"trail byte 5C (ソ表)", "\xE3\x82\xBD\xE8\xA1\xA8", "\x83\x5C\x95\x5C"},
        {"half-width katakana (ｱﾟ)", "\xEF\xBD\xB1\xEF\xBE\x9F", "\xB1\xDF"},
        {"ideographic space", "\xE3\x80\x80", "\x81\x40"},
        {"NEC special (①)", "\xE2\x91\xA0", "\x87\x40"},
        {"IBM extension (髙)", "\xE9\xAB\x99", "\xFB\xFC"},
        {"fullwidth tilde (～)", "\xEF\xBD\x9E", "\x81\x60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        ASSERT_TRUE(Utf8ToCp932(c.utf8, out));
        EXPECT_EQ(out, c.cp932);
        ASSERT_TRUE(Cp932ToUtf8(c.cp932, out));
        EXPECT_EQ(out, c.utf8);
    }
}

TEST(Cp932, InvalidBytesAndUnmappedCharactersAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // 0x83 opens a two-byte character, so it is refused at the end of the text, and also before a
    // comma, whose value 2C lies below the range of second bytes, which starts at 40.
    const Case badCp932[] = {
        {"byte 0x80", "1\x80"},
        {"byte 0xA0", "\xA0"},
        {"byte 0xFF", "\xFF"},
        {"lead byte at the end", "1\x83"},
        {"lead byte before a comma", "\x83,"},
        {"UTF-8 text", "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF"},  // データ: E3 83 then 87 E3 ... is not CP932
    };
    for (const auto& c : badCp932) {
        SCOPED_TRACE(c.name);
        std::string out;
        // Only the return value is checked; what a refused conversion leaves in out is not laid
        // down here.
        EXPECT_FALSE(Cp932ToUtf8(c.bytes, out));
    }
    // The first three are well-formed UTF-8 without a code page 932 form, the last two are
    // malformed. The conversion answers false for both kinds; the writer's messages tell them
    // apart.
    const Case badUtf8[] = {
        {"e acute", "\xC3\xA9"},          {"emoji", "\xF0\x9F\x98\x80"},
        {"hangul", "\xED\x95\x9C"},       {"stray continuation byte", "\x80"},
        {"cut-off sequence", "\xE3\x83"},
    };
    for (const auto& c : badUtf8) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_FALSE(Utf8ToCp932(c.bytes, out));
    }
}

TEST(Cp932, LookAlikesWriteAsTheirCodePage932Character) {
    // glibc's CP932 table maps a few Unicode look-alikes one way: the yen sign to 0x5C and the
    // overline to 0x7E (which Japanese fonts draw as ¥ and ‾), the wave dash to 81 60. They
    // read back as the backslash, the tilde and the fullwidth tilde.
    std::string out;
    // The input is U+00A5, U+203E and U+301C, 8 bytes in UTF-8, and becomes 4 bytes. These are
    // kept out of the round-trip table because they do not read back as themselves.
    ASSERT_TRUE(Utf8ToCp932("\xC2\xA5\xE2\x80\xBE\xE3\x80\x9C", out));
    EXPECT_EQ(out, "\x5C\x7E\x81\x60");
}
