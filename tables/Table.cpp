// Tables written by other programs: decoding, splitting into records, the header and rows,
// the columns by choice or by header name, and the cells. The rules are in Table.h.
#include "tables/Table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <optional>

#include "platform/Quote.h"
#include "platform/TextFile.h"
#include "platform/TextToFloat.h"

namespace Tables {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string IntText(long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The start of a message about a file: File "name" (the name as given, whole)
std::string FileWhere(const std::string& name) { return "File \"" + name + "\""; }

// The start of a message about a line of a file: File "name", line N
std::string LineWhere(const std::string& name, int line) { return FileWhere(name) + ", line " + IntText(line); }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The text without spaces and tabs at either end.
std::string_view TrimSpaces(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// ---- decoding ----

// The 1-based line of the byte at offset: one more than the line ends (LF, CR LF, CR) before it.
int LineAt(std::string_view bytes, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    return line;
}

// The first line that is not code page 932 text, 0 when every line is. CR and LF are never the
// second byte of a double-byte character, so the bytes are code page 932 exactly when each
// line is.
int FirstNonCp932Line(std::string_view bytes) {
    std::string ignored;
    int line = 1;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && !IsLineEnd(bytes[end])) ++end;
        if (!Platform::Cp932ToUtf8(bytes.substr(start, end - start), ignored)) return line;
        if (end == bytes.size()) break;
        start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
        ++line;
    }
    return 0;
}

// The bytes as UTF-8 text, by the encoding wanted or detected; `used` receives the encoding. UTF-8
// bytes are used where they are; code page 932 text is converted into `converted`.
std::string_view Decode(std::string_view bytes, const std::string& name, TEncoding wanted, TEncoding& used,
                        std::string& converted) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        throw ETableError(FileWhere(name) +
                          ": the file is UTF-16 text (it begins with a UTF-16 byte-order mark); save it as UTF-8 "
                          "or code page 932 text");
    if (wanted == TEncoding::Cp932) {
        if (!Platform::Cp932ToUtf8(bytes, converted))
            throw ETableError(LineWhere(name, FirstNonCp932Line(bytes)) + ": the bytes are not code page 932 text");
        used = TEncoding::Cp932;
        return converted;
    }
    const bool bom = bytes.starts_with(kUtf8Bom);
    const std::string_view body = bom ? bytes.substr(kUtf8Bom.size()) : bytes;
    const std::size_t bad = Platform::FirstNonUtf8(body);
    if (bad == std::string_view::npos) {
        used = TEncoding::Utf8;
        return body;
    }
    const int badLine = LineAt(body, bad);
    if (wanted == TEncoding::Utf8 || bom)
        throw ETableError(LineWhere(name, badLine) + ": the bytes are not UTF-8 text" +
                          (bom ? " (the file begins with a UTF-8 byte-order mark)" : ""));
    if (!Platform::Cp932ToUtf8(bytes, converted))
        throw ETableError(FileWhere(name) + ": the bytes are neither UTF-8 text (line " + IntText(badLine) +
                          " is not) nor code page 932 text (line " + IntText(FirstNonCp932Line(bytes)) + " is not)");
    used = TEncoding::Cp932;
    return converted;
}

// ---- records ----

const std::string kQuoteAdvice = " (a quote inside a quoted field is written twice: \"\")";

// Moves pos past the line end at pos (CR LF counts as one) and counts the line.
void SkipLineEnd(std::string_view text, std::size_t& pos, int& line) {
    pos += text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    ++line;
}

// The quoted field that starts at pos (on its opening quote); pos moves past its closing quote
// and line past the line ends inside it.
TField ReadQuotedField(std::string_view text, char delimiter, const std::string& name, std::size_t& pos, int& line) {
    TField field;
    field.Begin = pos;
    field.Quoted = true;
    const int firstLine = line;
    ++pos;
    for (;;) {
        if (pos >= text.size())
            throw ETableError(LineWhere(name, firstLine) +
                              ": the quoted field that begins on this line has no closing quote" + kQuoteAdvice);
        const char c = text[pos];
        if (c == '"') {
            if (pos + 1 < text.size() && text[pos + 1] == '"') {  // "" stands for one quote
                field.Text += '"';
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        if (IsLineEnd(c)) {
            const std::size_t start = pos;
            SkipLineEnd(text, pos, line);
            field.Text.append(text.substr(start, pos - start));
            continue;
        }
        field.Text += c;
        ++pos;
    }
    if (pos < text.size() && text[pos] != delimiter && !IsLineEnd(text[pos]))
        throw ETableError(LineWhere(name, line) +
                          ": text follows the closing quote of a field where a delimiter or a line end should be" +
                          kQuoteAdvice);
    field.End = pos;
    return field;
}

// A field as the splitter gives it: its text is a view into the text split (unquoted) or into
// the splitter's copy of the quoted field's text.
struct TFieldView {
    std::string_view Text;
    std::size_t Begin = 0, End = 0;
    bool Quoted = false;
};

// Splits text into records of fields by the record rules, one record at a time, without copying
// an unquoted field.
class TRecordSplitter {
public:
    TRecordSplitter(std::string_view text, char delimiter, const std::string& name)
        : text_(text), delimiter_(delimiter), name_(name) {
        if (delimiter == '"' || IsLineEnd(delimiter))
            throw ETableError(FileWhere(name) + ": a quote or a line end cannot be the delimiter");
        for (const char c : {delimiter, '\r', '\n'}) endsField_[static_cast<unsigned char>(c)] = true;
    }

    // The next record into Fields(), `line` the line where it begins; false at the end of the text.
    bool Next(int& line) {
        if (pos_ >= text_.size()) return false;
        line = line_;
        fields_.clear();
        std::size_t quotedCount = 0;
        for (;;) {
            if (pos_ < text_.size() && text_[pos_] == '"') {
                TField field = ReadQuotedField(text_, delimiter_, name_, pos_, line_);
                if (quotedCount == quoted_.size()) quoted_.emplace_back();
                quoted_[quotedCount++] = std::move(field.Text);
                fields_.push_back({{}, field.Begin, field.End, true});
            } else {
                const std::size_t begin = pos_;
                while (pos_ < text_.size() && !endsField_[static_cast<unsigned char>(text_[pos_])]) ++pos_;
                fields_.push_back({text_.substr(begin, pos_ - begin), begin, pos_, false});
            }
            if (pos_ >= text_.size() || text_[pos_] != delimiter_) break;
            ++pos_;
        }
        if (pos_ < text_.size()) SkipLineEnd(text_, pos_, line_);
        // The quoted texts are viewed only now: quoted_ no longer grows in this record.
        std::size_t quoted = 0;
        for (TFieldView& field : fields_)
            if (field.Quoted) field.Text = quoted_[quoted++];
        return true;
    }

    const std::vector<TFieldView>& Fields() const { return fields_; }

    // Where the next record begins in the text: the bytes before it are no longer viewed.
    std::size_t Position() const { return pos_; }

    // Whether the record is a line with no bytes at all.
    bool EmptyLine() const { return fields_.size() == 1 && !fields_[0].Quoted && fields_[0].Begin == fields_[0].End; }

private:
    std::string_view text_;
    char delimiter_;
    const std::string& name_;
    std::size_t pos_ = 0;  // the next byte to split
    int line_ = 1;         // the line of pos_
    std::vector<TFieldView> fields_;
    std::vector<std::string> quoted_;    // the texts of the record's quoted fields, reused
    std::array<bool, 256> endsField_{};  // the bytes that end an unquoted field, by one look-up
};

// ---- options ----

void CheckOptions(const TTableOptions& options, const std::string& name) {
    const char d = options.Delimiter;
    if (d != 0 && d != ',' && d != ';' && d != '\t')
        throw ETableError(FileWhere(name) + ": the delimiter must be the comma, the semicolon or the tab");
    if (options.DecimalSeparator != '.' && options.DecimalSeparator != ',')
        throw ETableError(FileWhere(name) + ": the decimal separator must be the full stop or the comma");
}

// The decimal comma cannot be read from comma-separated fields.
void RefuseDecimalComma(const std::string& name, bool delimiterGiven) {
    throw ETableError(FileWhere(name) +
                      ": the decimal separator cannot be the comma when the fields are separated by " +
                      (delimiterGiven ? "commas" : "commas (as the header line shows)") +
                      ": a comma in a number could not be told from the start of the next field. Read the table "
                      "with the semicolon or tab delimiter, or write the numbers with a full stop");
}

// ---- columns ----

// The header's columns for messages: 1 "No", 2 "Stimulus", 3 "Rating"
std::string ColumnList(const TTable& table) {
    return Platform::ListItems(table.Header.size(), [&](std::size_t i) {
        return IntText(static_cast<long long>(i + 1)) + " " + Platform::Quote(table.Header[i]);
    });
}

std::string ColumnsAre(const TTable& table) { return "; the columns are: " + ColumnList(table); }

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The part of a header name before its first bracket, spaces trimmed.
std::string_view BeforeBracket(std::string_view name) {
    std::size_t end = name.size();
    for (const std::string_view bracket : {"(", "[", "\xEF\xBC\x88" /* （ */, "\xEF\xBC\xBB" /* ［ */})
        end = std::min(end, name.find(bracket));
    return TrimSpaces(name.substr(0, end));
}

// ---- cells ----

// Whether a cell's text (spaces already trimmed) follows the cell grammar with the decimal
// separator; `separatorAt` receives where the separator is, if anywhere.
bool FollowsNumberGrammar(std::string_view text, char decimalSeparator,
                          std::optional<std::size_t>* separatorAt = nullptr) {
    std::size_t pos = 0;
    const auto digits = [&] {
        const std::size_t start = pos;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
        return pos - start;
    };
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t mantissaDigits = digits();
    if (pos < text.size() && text[pos] == decimalSeparator) {
        if (separatorAt != nullptr) *separatorAt = pos;
        ++pos;
        mantissaDigits += digits();
    }
    if (mantissaDigits == 0) return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        if (digits() == 0) return false;
    }
    return pos == text.size();
}

// A cell's number (spaces already trimmed) by the cell grammar with the decimal separator, as
// plain text with a full stop; nothing when the text does not follow the grammar.
std::optional<std::string> PlainNumber(std::string_view text, char decimalSeparator) {
    std::optional<std::size_t> separatorAt;
    if (!FollowsNumberGrammar(text, decimalSeparator, &separatorAt)) return std::nullopt;
    std::string plain(text);
    if (separatorAt) plain[*separatorAt] = '.';
    return plain;
}

bool IsMissingMark(std::string_view text) { return text.empty() || text == "NA" || text == "NaN" || text == "."; }

// The text without its thousands separators when it is a number grouped by them: a sign,
// one to three digits, then groups of a separator and three digits (always the same separator,
// the other of full stop and comma or a space), then the decimal separator and digits.
std::optional<std::string> Ungrouped(std::string_view text, char decimalSeparator) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t leadStart = pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    const std::size_t lead = pos - leadStart;
    if (lead < 1 || lead > 3 || pos >= text.size()) return std::nullopt;
    const char group = text[pos];
    if (group == decimalSeparator || (group != ',' && group != '.' && group != ' ')) return std::nullopt;
    std::string ungrouped(text.substr(0, pos));
    while (pos < text.size() && text[pos] == group) {
        if (pos + 4 > text.size() || !IsDigit(text[pos + 1]) || !IsDigit(text[pos + 2]) || !IsDigit(text[pos + 3]))
            return std::nullopt;
        ungrouped.append(text.substr(pos + 1, 3));
        pos += 4;
    }
    if (pos < text.size() && IsDigit(text[pos])) return std::nullopt;  // a group of more than three digits
    ungrouped.append(text.substr(pos));
    if (!PlainNumber(ungrouped, decimalSeparator)) return std::nullopt;
    return ungrouped;
}

}  // namespace

// ---- reading ----

TTable ReadTable(const std::string& path, const TTableOptions& options) {
    return ParseTable(Platform::ReadFileBytes(path), path, options);
}

TTable ParseTable(std::string_view bytes, const std::string& name, const TTableOptions& options) {
    TTable table;
    TRowSink sink;
    sink.Header = [&](const TTable& header) { table = header; };
    sink.Row = [&](TRowCells cells, int line) {
        table.Rows.emplace_back(cells.begin(), cells.end());
        table.RowLines.push_back(line);
    };
    ForEachRowOf(bytes, name, options, sink);
    return table;
}

namespace {

// Memory given back in steps of this many bytes of the file read (a mebibyte: one call to the
// system per some forty thousand short rows).
constexpr std::size_t kReleaseStep = std::size_t{1} << 20;

// ForEachRowOf, calling `release(offset)` now and then with the offset in `bytes` before which
// they are no longer read.
template <class Release>
void ForEachRowReleasing(std::string_view bytes, const std::string& name, const TTableOptions& options,
                         const TRowSink& sink, const Release& release) {
    CheckOptions(options, name);
    if (options.DecimalSeparator == ',' && options.Delimiter == ',') RefuseDecimalComma(name, true);

    TTable header;
    header.Path = name;
    header.DecimalSeparator = options.DecimalSeparator;
    std::string converted;
    const std::string_view text = Decode(bytes, name, options.Encoding, header.Encoding, converted);
    if (text.empty()) throw ETableError(FileWhere(name) + " is empty: its first line must be the header");
    header.Delimiter = options.Delimiter != 0 ? options.Delimiter : DetectDelimiter(text);
    if (options.DecimalSeparator == ',' && header.Delimiter == ',') RefuseDecimalComma(name, false);
    // The text's offset in the bytes; converted text no longer needs them at all.
    const bool inBytes = text.data() >= bytes.data() && text.data() < bytes.data() + bytes.size();
    const std::size_t textStart = inBytes ? static_cast<std::size_t>(text.data() - bytes.data()) : 0;
    if (!inBytes) release(bytes.size());

    TRecordSplitter records(text, header.Delimiter, name);
    int line = 0;
    records.Next(line);  // the text is not empty: there is a first record
    if (records.EmptyLine())
        throw ETableError(LineWhere(name, 1) + ": the line is empty, but the first line must be the header");
    for (const TFieldView& field : records.Fields()) header.Header.emplace_back(TrimSpaces(field.Text));
    sink.Header(header);

    const std::size_t columns = header.Header.size();
    std::vector<std::string_view> cells(columns);
    std::size_t released = 0;
    while (records.Next(line)) {
        const std::vector<TFieldView>& fields = records.Fields();
        if (records.EmptyLine()) continue;
        if (fields.size() > columns)
            throw ETableError(LineWhere(name, line) + ": the row has " +
                              IntText(static_cast<long long>(fields.size())) + " fields, but the header has " +
                              IntText(static_cast<long long>(columns)));
        for (std::size_t c = 0; c < columns; ++c) cells[c] = c < fields.size() ? fields[c].Text : std::string_view();
        sink.Row(cells, line);
        if (inBytes && records.Position() - released >= kReleaseStep) {
            released = records.Position();
            release(textStart + released);
        }
    }
}

}  // namespace

void ForEachRow(const std::string& path, const TTableOptions& options, const TRowSink& sink) {
    // The file's bytes are given back as the rows are read, so that they are not held beside
    // what the sink makes of them.
    Platform::TFileBytes file(path);
    ForEachRowReleasing(file.Bytes(), path, options, sink, [&](std::size_t offset) { file.ReleaseBefore(offset); });
}

void ForEachRowOf(std::string_view bytes, const std::string& name, const TTableOptions& options, const TRowSink& sink) {
    ForEachRowReleasing(bytes, name, options, sink, [](std::size_t) {});
}

namespace {

// Splits the text record by record: each record's fields go into `record` (emptied first), then
// `take` is called with the line where the record began.
template <class Take>
void ForEachRecordOf(std::string_view text, char delimiter, const std::string& name, std::vector<TField>& record,
                     const Take& take) {
    TRecordSplitter records(text, delimiter, name);
    int line = 0;
    while (records.Next(line)) {
        record.clear();
        for (const TFieldView& field : records.Fields())
            record.push_back({std::string(field.Text), field.Begin, field.End, field.Quoted});
        take(line);
    }
}

}  // namespace

void ForEachRecord(std::string_view text, char delimiter, const std::string& name, std::vector<TField>& record,
                   const std::function<void(int line)>& take) {
    ForEachRecordOf(text, delimiter, name, record, take);
}

std::vector<std::vector<TField>> SplitRecords(std::string_view text, char delimiter, const std::string& name,
                                              std::vector<int>* recordLines) {
    std::vector<std::vector<TField>> records;
    if (recordLines != nullptr) recordLines->clear();
    std::vector<TField> record;
    ForEachRecordOf(text, delimiter, name, record, [&](int line) {
        records.push_back(std::move(record));
        if (recordLines != nullptr) recordLines->push_back(line);
    });
    return records;
}

char DetectDelimiter(std::string_view text) {
    // In the order that wins a tie.
    constexpr std::array<char, 3> kCandidates = {'\t', ';', ','};
    std::array<long long, 3> counts{};
    bool fieldStart = true;
    std::size_t pos = 0;
    while (pos < text.size() && !IsLineEnd(text[pos])) {
        if (text[pos] == '"' && fieldStart) {
            // Past the quoted part: "" inside it is one quote, a lone quote ends it.
            ++pos;
            while (pos < text.size()) {
                if (text[pos] == '"' && (pos + 1 >= text.size() || text[pos + 1] != '"')) break;
                pos += text[pos] == '"' ? 2 : 1;
            }
            ++pos;
            fieldStart = false;
            continue;
        }
        fieldStart = false;
        for (std::size_t k = 0; k < kCandidates.size(); ++k) {
            if (text[pos] == kCandidates[k]) {
                ++counts[k];
                fieldStart = true;
            }
        }
        ++pos;
    }
    char best = ',';
    long long bestCount = 0;
    for (std::size_t k = 0; k < kCandidates.size(); ++k) {
        if (counts[k] > bestCount) {
            best = kCandidates[k];
            bestCount = counts[k];
        }
    }
    return best;
}

// ---- columns ----

std::string_view RoleName(TRole role) {
    switch (role) {
        case TRole::Observer:
            return "observer";
        case TRole::Stimulus:
            return "stimulus";
        case TRole::Rating:
            return "rating";
        default:
            return "condition";
    }
}

std::span<const std::string_view> RoleAliases(TRole role) {
    static constexpr std::string_view kObserver[] = {"observer", "subject", "participant", "被験者", "参加者"};
    static constexpr std::string_view kStimulus[] = {"stimulus", "刺激"};
    static constexpr std::string_view kRating[] = {"rating", "response", "評定"};
    static constexpr std::string_view kCondition[] = {"condition", "条件"};
    switch (role) {
        case TRole::Observer:
            return kObserver;
        case TRole::Stimulus:
            return kStimulus;
        case TRole::Rating:
            return kRating;
        default:
            return kCondition;
    }
}

bool HeaderMatchesRole(std::string_view name, TRole role) {
    const std::string part = AsciiLower(BeforeBracket(name));
    for (const std::string_view alias : RoleAliases(role)) {
        // Japanese names run on without a space ("刺激強度", "評定値"), Latin ones do not.
        if (part == alias || (!IsAscii(alias) && part.starts_with(alias))) return true;
    }
    return false;
}

int ColumnByChoice(const TTable& table, const std::string& choice, const std::string& optionName) {
    const std::string_view wanted = TrimSpaces(choice);
    const bool isNumber = !wanted.empty() && wanted.find_first_not_of("0123456789") == std::string_view::npos;
    if (isNumber) {
        const std::size_t digits = wanted.find_first_not_of('0');
        std::size_t number = 0;
        // More than nine significant digits is beyond any header.
        if (digits != std::string_view::npos && wanted.size() - digits <= 9)
            std::from_chars(wanted.data() + digits, wanted.data() + wanted.size(), number);
        if (number < 1 || number > table.Header.size())
            throw ETableError(FileWhere(table.Path) + ": there is no column " + Platform::Excerpt(wanted) + " (" +
                              optionName + ")" + ColumnsAre(table));
        return static_cast<int>(number - 1);
    }
    std::vector<int> named;
    for (std::size_t i = 0; i < table.Header.size(); ++i)
        if (table.Header[i] == wanted) named.push_back(static_cast<int>(i));
    if (named.empty())
        throw ETableError(FileWhere(table.Path) + ": no column is named " + Platform::Quote(wanted) + " (" +
                          optionName + ")" + ColumnsAre(table));
    if (named.size() > 1)
        throw ETableError(FileWhere(table.Path) + ": several columns are named " + Platform::Quote(wanted) + " (" +
                          optionName + "); choose one by its number" + ColumnsAre(table));
    return named.front();
}

int DetectColumn(const TTable& table, TRole role, const std::string& optionName, TColumnNeed need) {
    std::vector<int> found;
    for (std::size_t i = 0; i < table.Header.size(); ++i)
        if (HeaderMatchesRole(table.Header[i], role)) found.push_back(static_cast<int>(i));
    if (found.size() == 1) return found.front();
    if (found.empty() && need == TColumnNeed::Optional) return -1;

    const std::string choose = "; choose the column with " + optionName + " NAME or " + optionName + " NUMBER";
    if (found.empty()) {
        std::string aliases;
        for (const std::string_view alias : RoleAliases(role))
            aliases += (aliases.empty() ? "" : ", ") + std::string(alias);
        throw ETableError(FileWhere(table.Path) + ": no column's name marks the " + std::string(RoleName(role)) + " (" +
                          aliases + ")" + choose + ColumnsAre(table));
    }
    const std::string candidates = Platform::ListItems(found.size(), [&](std::size_t k) {
        return IntText(found[k] + 1) + " " + Platform::Quote(table.Header[found[k]]);
    });
    throw ETableError(FileWhere(table.Path) + ": several columns could be the " + std::string(RoleName(role)) + " (" +
                      candidates + ")" + choose + ColumnsAre(table));
}

int ChooseColumn(const TTable& table, TRole role, const std::string& choice, const std::string& optionName,
                 TColumnNeed need) {
    if (!choice.empty()) return ColumnByChoice(table, choice, optionName);
    return DetectColumn(table, role, optionName, need);
}

// ---- cells ----

TCell ParseCell(std::string_view text, char decimalSeparator, long double& value) {
    const std::string_view trimmed = TrimSpaces(text);
    // The common short decimal in one pass; any other text by the grammar and the conversion.
    if (Platform::ShortDecimalToFloat(trimmed, decimalSeparator, value)) return TCell::Number;
    if (IsMissingMark(trimmed)) return TCell::Missing;
    // The conversion with the cell's own separator gives the value of the text with a full stop.
    // Beyond the extended range it fails and the cell is not a number.
    if (!FollowsNumberGrammar(trimmed, decimalSeparator) || !Platform::TextToFloat(trimmed, decimalSeparator, value))
        return TCell::Invalid;
    return TCell::Number;
}

std::string InvalidCellMessage(const TTable& table, std::size_t row, int column) {
    const auto c = static_cast<std::size_t>(column);
    return InvalidCellMessage(table.Path, table.RowLines.at(row), column, table.Header.at(c), table.Rows.at(row).at(c),
                              table.DecimalSeparator);
}

std::string InvalidCellMessage(const std::string& path, int line, int column, std::string_view columnName,
                               std::string_view text, char separator) {
    std::string message = LineWhere(path, line) + ", column " + IntText(column + 1) + " " +
                          Platform::Quote(columnName) + ": " + Platform::Quote(text) + " is not a number";

    const char other = separator == '.' ? ',' : '.';
    const std::string_view trimmed = TrimSpaces(text);
    const std::string otherName = other == ',' ? "decimal comma" : "decimal point";
    const std::string readWithOther = "read the table with the " + otherName;
    if (PlainNumber(trimmed, separator))
        return message + ": it lies beyond the range of numbers (about 1.19e4932 at most in size)";
    if (const std::optional<std::string> ungrouped = Ungrouped(trimmed, separator)) {
        message +=
            ": it looks like a number with thousands separators; format the cells without thousands "
            "separators (" +
            Platform::Excerpt(*ungrouped) + ")";
        if (PlainNumber(trimmed, other)) message += ", or, if it is a " + otherName + ", " + readWithOther;
        return message;
    }
    if (PlainNumber(trimmed, other))
        return message + ": it is written with a " + otherName + "; " + readWithOther +
               " or write the numbers with a " + (separator == '.' ? "full stop" : "comma");
    const std::string example = separator == '.' ? "12.5 or 1.5e3" : "12,5 or 1,5e3";
    return message + ": a cell holds a number (such as " + example + ") or is missing (empty, NA, NaN or .)";
}

bool ReadPoint(const TTable& table, std::size_t row, int stimulusColumn, int ratingColumn, long double& stimulus,
               long double& rating) {
    const int columns[2] = {stimulusColumn, ratingColumn};
    long double* values[2] = {&stimulus, &rating};
    bool missing = false;
    for (int k = 0; k < 2; ++k) {
        const TCell cell = ParseCell(table.Rows[row][columns[k]], table.DecimalSeparator, *values[k]);
        if (cell == TCell::Invalid) throw ETableError(InvalidCellMessage(table, row, columns[k]));
        missing = missing || cell == TCell::Missing;
    }
    return !missing;
}

}  // namespace Tables
