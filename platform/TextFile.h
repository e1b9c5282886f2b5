// Checked text files. Inside the program texts are UTF-8; files hold code page 932 (Shift-JIS)
// and the conversion happens here, at the file boundary. Every operation is checked right
// after it is made and a failure raises EInOutError with a message naming the file and the
// cause. Files are closed on every path (the destructors close silently).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/Utf8.h"

namespace Platform {

// A text file opened for writing. Unbuffered (the default), each line goes to the file when its
// line end is written, so a failure shows at the line where it happens. Buffered, complete lines
// are kept until BufferSize bytes have gathered and go out together (a failure then shows at
// the line that fills the buffer, at Flush or at Close), and the destructor still writes out
// the lines kept, so that a file cut short by an error holds every line written before it.
class TextFileWriter {
public:
    TextFileWriter() = default;
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;
    ~TextFileWriter();

    // Creates the file, or empties an existing one, and opens it for writing.
    void Rewrite(const std::string& path);
    // Opens standard output for writing, as if it were a file named "<standard output>".
    void RewriteStandardOutput();
    // Appends UTF-8 text, converted to code page 932; a character that code page 932 cannot
    // represent raises EInOutError.
    void Write(std::string_view text);
    // Appends bytes as they are, unconverted: code page 932 text, or UTF-8 text and picture bytes
    // that are to stay as they are.
    void WriteBytes(std::string_view bytes);
    // Ends the line with CR LF and writes it out.
    void WriteLn();
    // Writes out what is pending and closes the file.
    void Close();

    // Keeps complete lines in a buffer (see above); set after opening, for this file only.
    void SetBuffered(bool buffered) { buffered_ = buffered; }
    static constexpr std::size_t BufferSize = 64 * 1024;
    // Writes out the lines kept in the buffer.
    void Flush();

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

private:
    void Fail(const std::string& cause);
    int fd_ = -1;
    bool ownsFd_ = false;
    std::string path_;
    std::string pending_;  // code page 932 bytes of the lines kept and of the line being written
    bool buffered_ = false;
};

// A text file opened for reading, line by line, as raw bytes (code page 932 undecoded).
// A line ends at LF or CR LF; a CR not followed by LF is dropped and ends nothing; the input
// ends when no byte remains or at a Ctrl-Z (byte 26). Lines have no length limit.
class TextFileReader {
public:
    TextFileReader() = default;
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;
    ~TextFileReader();

    // Opens an existing file for reading.
    void Reset(const std::string& path);
    // True when no byte remains or the next byte is Ctrl-Z.
    bool Eof();
    // The next line without its line end; the empty line at the end of the input.
    std::string ReadLn();
    // The same into `line`, whose storage is kept (for a reader of many lines).
    void ReadLn(std::string& line);
    void Close();

    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }
    // The size in bytes of an open regular file when it was opened (0 for anything else): a
    // hint for what its reader may hold.
    std::size_t SizeHint() const { return sizeHint_; }

private:
    bool Fill();     // false when no byte remains; raises a read error
    int PeekByte();  // the next byte, or EOF
    void Fail(const std::string& cause);
    std::FILE* file_ = nullptr;
    std::string path_;
    // The bytes read from the file and not yet taken: buffer_[next_, end_). readError_: the
    // errno of a read that failed after delivering some bytes, raised once they are taken.
    std::string buffer_;
    std::size_t next_ = 0, end_ = 0;
    int readError_ = 0;
    std::size_t sizeHint_ = 0;
};

// Code page 932 at the file boundary.
// UTF-8 → code page 932; false when a character has no code page 932 form.
bool Utf8ToCp932(std::string_view utf8, std::string& cp932);
// Code page 932 → UTF-8; false when the bytes are not valid code page 932.
bool Cp932ToUtf8(std::string_view cp932, std::string& utf8);
// Writes all bytes to the file descriptor, again after an interruption; 0, or the errno of the
// failure.
int WriteAll(int fd, std::string_view bytes);

// Every byte of a file, checked: an input/output error ("Cannot open file "NAME": cause", and
// the same for reading and closing; a folder fails at reading).
std::string ReadFileBytes(const std::string& path);

// Every byte of a file, read and checked as ReadFileBytes reads them, in memory of its own whose
// part already used can be given back: a large file read once from its start is then never held
// whole beside what is made of it.
class TFileBytes {
public:
    explicit TFileBytes(const std::string& path);
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;

    std::string_view Bytes() const { return {data_, size_}; }
    // Gives back the memory of the whole pages before `offset`; those bytes are not to be read again.
    void ReleaseBefore(std::size_t offset);

private:
    // An anonymous private mapping, unmapped when it goes.
    struct TMapping {
        char* Data = nullptr;
        std::size_t Length = 0;
        TMapping() = default;
        TMapping(const TMapping&) = delete;
        TMapping& operator=(const TMapping&) = delete;
        ~TMapping();
    };
    TMapping mapping_;      // empty for a file whose size was not known beforehand
    std::string held_;      // the bytes of such a file
    char* data_ = nullptr;  // the bytes: the mapping's, or held_'s
    std::size_t size_ = 0;  // bytes read
    std::size_t released_ = 0;
};

// Says which character of a UTF-8 text has no code page 932 form, for messages:
// 'the character "é" (U+00E9) has no code page 932 form', or 'the byte 0xFF is not UTF-8';
// empty when the whole text converts.
std::string DescribeNonCp932(std::string_view utf8);

}  // namespace Platform
