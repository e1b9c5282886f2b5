// Checked text files in code page 932, and the conversion between UTF-8 and code page 932
// (glibc iconv, "CP932": bytes 0x5C and 0x7E are the backslash and the tilde, as in ASCII).
#include "platform/TextFile.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include "platform/Errors.h"
#include "platform/Quote.h"
#include "platform/Utf8.h"

namespace Platform {

namespace {

constexpr int kCtrlZ = 26;

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// "<action> file "<path>": <cause>", the path quoted by the message rule (Quote).
[[noreturn]] void RaiseIoError(std::string_view action, const std::string& path, const std::string& cause) {
    throw EInOutError(std::string(action) + " file " + Quote(path) + ": " + cause);
}

bool IsAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// One iconv descriptor per direction, opened at first use and kept for the thread's life.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; false on an invalid or unconvertible sequence.
    bool Run(std::string_view in, std::string& out) {
        out.clear();
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        std::string buffer(in.size() * 3 + 16, '\0');  // one code page 932 byte gives at most 3
        std::size_t used = 0;
        for (;;) {
            char* outPtr = buffer.data() + used;
            std::size_t outLeft = buffer.size() - used;
            const std::size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            used = buffer.size() - outLeft;
            if (rc != static_cast<std::size_t>(-1)) break;
            if (errno != E2BIG) return false;  // EILSEQ, or EINVAL for a cut-off sequence
            buffer.resize(buffer.size() * 2);
        }
        buffer.resize(used);
        out = std::move(buffer);
        return true;
    }

private:
    iconv_t cd_;
};

std::string Hex(unsigned value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(digits, '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
    return text;
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// ---- code page 932 ----

bool Utf8ToCp932(std::string_view utf8, std::string& cp932) {
    // ASCII is the same in both, byte for byte.
    if (IsAscii(utf8)) {
        cp932.assign(utf8);
        return true;
    }
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Run(utf8, cp932);
}

bool Cp932ToUtf8(std::string_view cp932, std::string& utf8) {
    if (IsAscii(cp932)) {
        utf8.assign(cp932);
        return true;
    }
    thread_local Converter converter("UTF-8", "CP932");
    return converter.Run(cp932, utf8);
}

std::string DescribeNonCp932(std::string_view utf8) {
    std::string ignored;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = Utf8CharLength(utf8.substr(i));
        if (length == 0) return "the byte 0x" + Hex(static_cast<unsigned char>(utf8[i]), 2) + " is not UTF-8";
        const std::string_view ch = utf8.substr(i, length);
        if (!Utf8ToCp932(ch, ignored)) {
            const char32_t code = Utf8CodePoint(ch);
            return "the character \"" + std::string(ch) + "\" (U+" + Hex(code, code > 0xFFFF ? 6 : 4) +
                   ") has no code page 932 form";
        }
        i += length;
    }
    return {};
}

// ---- writing ----

TextFileWriter::~TextFileWriter() {
    if (fd_ >= 0 && buffered_) WriteAll(fd_, pending_);  // an error here has no one to go to
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
}

void TextFileWriter::Rewrite(const std::string& path) {
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
    fd_ = -1;
    pending_.clear();
    buffered_ = false;
    path_ = path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) RaiseIoError("Cannot create", path_, ErrnoText(errno));
    fd_ = fd;
    ownsFd_ = true;
}

void TextFileWriter::RewriteStandardOutput() {
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
    pending_.clear();
    buffered_ = false;
    path_ = "<standard output>";
    fd_ = STDOUT_FILENO;
    ownsFd_ = false;
}

void TextFileWriter::Write(std::string_view text) {
    if (fd_ < 0) Fail("the file is not open");
    std::string bytes;
    if (!Utf8ToCp932(text, bytes)) {
        const std::string problem = DescribeNonCp932(text);
        Fail(problem.empty() ? "the text has no code page 932 form" : problem);
    }
    pending_ += bytes;
}

void TextFileWriter::WriteBytes(std::string_view bytes) {
    if (fd_ < 0) Fail("the file is not open");
    pending_ += bytes;
}

void TextFileWriter::WriteLn() {
    if (fd_ < 0) Fail("the file is not open");
    pending_ += "\r\n";
    // Out with the line now, so that a failure shows at the line where it happens, or with
    // the buffer once it is full.
    if (!buffered_ || pending_.size() >= BufferSize) Flush();
}

void TextFileWriter::Flush() {
    if (fd_ < 0) Fail("the file is not open");
    const int error = WriteAll(fd_, pending_);
    pending_.clear();
    if (error != 0) Fail(ErrnoText(error));
}

void TextFileWriter::Close() {
    if (fd_ < 0) return;
    // Text written after the last line end goes out as it is, without a line end.
    const int error = WriteAll(fd_, pending_);
    pending_.clear();
    const int fd = fd_;
    fd_ = -1;
    if (error != 0) {
        if (ownsFd_) ::close(fd);
        RaiseIoError("Cannot write to", path_, ErrnoText(error));
    }
    if (ownsFd_ && ::close(fd) != 0) RaiseIoError("Cannot close", path_, ErrnoText(errno));
}

void TextFileWriter::Fail(const std::string& cause) { RaiseIoError("Cannot write to", path_, cause); }

// ---- reading ----

TextFileReader::~TextFileReader() {
    if (file_ != nullptr) std::fclose(file_);
}

void TextFileReader::Reset(const std::string& path) {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    path_ = path;
    next_ = end_ = 0;
    readError_ = 0;
    sizeHint_ = 0;
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) RaiseIoError("Cannot open", path_, ErrnoText(errno));
    // fopen accepts a directory; reading it would fail later, so refuse it here.
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        std::fclose(file);
        RaiseIoError("Cannot open", path_, ErrnoText(error));
    }
    std::setvbuf(file, nullptr, _IONBF, 0);  // the reader keeps its own buffer
    file_ = file;
    sizeHint_ = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

bool TextFileReader::Fill() {
    if (next_ < end_) return true;
    if (readError_ != 0) Fail(ErrnoText(readError_));
    // A small file is read whole in one go into a buffer of its size; zeroing a buffer larger
    // than the file costs more than reading it.
    constexpr std::size_t kSmallest = 4096, kLargest = std::size_t{1} << 16;
    const std::size_t wanted = sizeHint_ > 0 ? std::clamp(sizeHint_ + 1, kSmallest, kLargest) : kLargest;
    if (buffer_.size() < wanted) buffer_.resize(wanted);
    next_ = 0;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (std::ferror(file_)) {
        if (end_ == 0) Fail(ErrnoText(errno));
        readError_ = errno;
    }
    return end_ > 0;
}

int TextFileReader::PeekByte() { return Fill() ? static_cast<unsigned char>(buffer_[next_]) : EOF; }

bool TextFileReader::Eof() {
    if (file_ == nullptr) Fail("the file is not open");
    const int c = PeekByte();
    return c == EOF || c == kCtrlZ;
}

std::string TextFileReader::ReadLn() {
    std::string line;
    ReadLn(line);
    return line;
}

void TextFileReader::ReadLn(std::string& line) {
    if (file_ == nullptr) Fail("the file is not open");
    line.clear();
    while (Fill()) {
        // The bytes up to the next line-end byte or Ctrl-Z go in at once.
        const char *begin = buffer_.data() + next_, *end = buffer_.data() + end_;
        const char* stop = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r' || c == kCtrlZ; });
        line.append(begin, stop);
        next_ += static_cast<std::size_t>(stop - begin);
        if (stop == end) continue;
        if (*stop == kCtrlZ) break;  // ends the input: it stays next, so every later read ends here too
        ++next_;
        if (*stop == '\n') break;
        if (PeekByte() == '\n') {  // CR LF; a lone CR is dropped
            ++next_;
            break;
        }
    }
}

void TextFileReader::Close() {
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) RaiseIoError("Cannot close", path_, ErrnoText(errno));
}

void TextFileReader::Fail(const std::string& cause) { RaiseIoError("Cannot read", path_, cause); }

// ---- a whole file ----

namespace {

// The file opened for reading, closed silently on an error and by CloseChecked otherwise.
struct TReadFile {
    explicit TReadFile(const std::string& path) : path(path), fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd < 0) RaiseIoError("Cannot open", path, ErrnoText(errno));
    }
    ~TReadFile() {
        if (fd >= 0) ::close(fd);
    }
    // The file's size when it is a regular file, else 0.
    std::size_t RegularSize() const {
        struct stat status {};
        return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
    }
    // Reads up to `size` bytes into `into`, again after an interruption; 0 at the end of the file.
    std::size_t Read(char* into, std::size_t size) const {
        for (;;) {
            const ssize_t n = ::read(fd, into, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) RaiseIoError("Cannot read", path, ErrnoText(errno));
            return static_cast<std::size_t>(n);
        }
    }
    // Appends the bytes up to the end of the file.
    void AppendRest(std::string& bytes) const {
        std::array<char, 1 << 16> chunk;
        while (const std::size_t n = Read(chunk.data(), chunk.size())) bytes.append(chunk.data(), n);
    }
    void CloseChecked() {
        const int own = fd;
        fd = -1;
        if (::close(own) != 0) RaiseIoError("Cannot close", path, ErrnoText(errno));
    }

    const std::string& path;
    int fd;
};

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    TReadFile file(path);
    std::string bytes;
    // Room for the whole file at once, so that a large one is not copied as it grows.
    bytes.reserve(file.RegularSize());
    file.AppendRest(bytes);
    file.CloseChecked();
    return bytes;
}

TFileBytes::TMapping::~TMapping() {
    if (Data != nullptr) ::munmap(Data, Length);
}

TFileBytes::TFileBytes(const std::string& path) {
    TReadFile file(path);
    // A regular file is read into a private mapping of its size, whose pages can be given back.
    if (const std::size_t size = file.RegularSize(); size > 0) {
        void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping != MAP_FAILED) {
            mapping_.Data = static_cast<char*>(mapping);
            mapping_.Length = size;
            while (size_ < size)
                if (const std::size_t n = file.Read(mapping_.Data + size_, size - size_); n > 0)
                    size_ += n;
                else
                    break;
        }
    }
    data_ = mapping_.Data;
    char more = 0;
    if (data_ == nullptr || (size_ == mapping_.Length && file.Read(&more, 1) == 1)) {
        // No mapping, or a file that grew while it was read: its bytes in a string.
        held_.assign(data_ != nullptr ? data_ : "", size_);
        if (data_ != nullptr) held_ += more;
        file.AppendRest(held_);
        if (mapping_.Data != nullptr) ::munmap(mapping_.Data, mapping_.Length);
        mapping_.Data = nullptr;
        data_ = held_.data();
        size_ = held_.size();
    }
    file.CloseChecked();
}

void TFileBytes::ReleaseBefore(std::size_t offset) {
    if (data_ != mapping_.Data) return;
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t end = std::min(offset, size_) / page * page;
    if (end <= released_) return;
    // Only memory is at stake: a refusal leaves the pages where they are.
    ::madvise(data_ + released_, end - released_, MADV_DONTNEED);
    released_ = end;
}

}  // namespace Platform
