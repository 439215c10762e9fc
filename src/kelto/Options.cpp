/*
 * Turns the command-line words into an Options value and either returns it or returns the first
 * error found. parseArguments walks the words: bare words become inputs, and each option name
 * takes the next word as its value. It hands that value to a Parser, which writes straight into
 * the Options it was built on and keeps only the first failure message. Once every word is read,
 * parseArguments checks the rules that tie options together, such as counts of -chapter and
 * -measured against the inputs, stopping at the first that fails.
 */
#include "kelto/Options.h"

#include <charconv>
#include <cstdlib>

namespace kelto {

namespace {

// The whole text must be consumed, so "12a" and "" are rejected; from_chars takes a leading '-'
// ("-5" gives -5) but not '+'.
std::optional<long> wholeNumber(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(const std::string& text) {
    // Only digits and dots pass, so signs and exponents are rejected ("1e3", "-2"). "1.2.3" parses
    // as 1.2 with text left over and is rejected at the check below.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// A decimal number that may be negative, as loudness is written ("-23.4").
std::optional<double> signedNumber(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    // "-23.4" becomes -(23.4); "--1" and "-" fail because the rest is not a plain decimal.
    const std::optional<double> value = decimalNumber(negative ? text.substr(1) : text);
    return value && negative ? std::optional(-*value) : value;
}

// One piece of a colon-separated option list: "key=value", or a bare word.
struct SubOption {
    std::string key;
    std::string value;
    bool hasValue = false;
};

SubOption subOption(const std::string& piece) {
    // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c"; "vbitrate=" has a value
    // that is empty, which lavcopts tells apart from a bare word.
    const auto eq = piece.find('=');
    if (eq == std::string::npos)
        return {piece, std::string(), false};
    return {piece.substr(0, eq), piece.substr(eq + 1), true};
}

// Always yields at least one piece: "" gives one empty piece, and "a::b" gives "a", "", "b", which
// lets callers skip empty pieces themselves.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

class Parser {
public:
    explicit Parser(Options& options) : m(options) {}

    std::string error;

    // Later failures are ignored, so a caller that calls fail after a failing number() keeps
    // number's more precise message.
    bool fail(const std::string& message) {
        if (error.empty())
            error = message;
        return false;
    }

    // A whole number in [low, high] for `what`.
    bool number(const std::string& text, long low, long high, const std::string& what, long& out) {
        const auto value = wholeNumber(text);
        if (!value || *value < low || *value > high)
            return fail("bad value '" + text + "' for " + what);
        out = *value;
        return true;
    }

    bool aspectValue(const std::string& text) {
        const auto parts = split(text, '/');
        // Accepts "16/9" with both halves positive, or one positive decimal such as "1.78" or
        // "16"; the text is stored as written.
        if (parts.size() == 2 && wholeNumber(parts[0]).value_or(0) > 0 && wholeNumber(parts[1]).value_or(0) > 0) {
            m.aspect = text;
            return true;
        }
        if (parts.size() == 1 && decimalNumber(text).value_or(0) > 0) {
            m.aspect = text;
            return true;
        }
        return fail("bad value '" + text + "' for aspect");
    }

    bool lavcopts(const std::string& list) {
        // "aspect=16:9" arrives split by the list's own separator: a bare number right after a whole
        // aspect number is the ratio's second half.
        bool aspectOpen = false;
        for (const std::string& piece : split(list, ':')) {
            if (piece.empty())
                continue;
            const auto [key, value, hasValue] = subOption(piece);
            long number = 0;
            // Example: "aspect=16:9" splits into "aspect=16" and "9"; the first sets aspect to
            // "16" and opens it, and the second makes it "16/9". Any other piece in between closes
            // it.
            if (!hasValue && aspectOpen && wholeNumber(piece).value_or(0) > 0) {
                m.aspect += "/" + piece;
                aspectOpen = false;
                continue;
            }
            aspectOpen = false;
            if (key == "vcodec" && hasValue && !value.empty()) {
                m.videoCodec = value;
            } else if (key == "acodec" && hasValue && !value.empty()) {
                m.audioCodec = value;
            } else if (key == "vbitrate" && hasValue) {
                // An empty value keeps the default, as an option left out does.
                if (value.empty())
                    continue;
                if (!this->number(value, 1, 100000000, "vbitrate", number))
                    return false;
                // Values up to 16000 are read as kbit/s (800 becomes 800000); larger ones are
                // taken as bit/s as they are.
                m.videoBitrate = number <= 16000 ? number * 1000 : number;
            } else if (key == "abitrate" && hasValue) {
                if (value.empty())
                    continue;
                if (!this->number(value, 1, 1024, "abitrate", number))
                    return false;
                m.audioBitrate = static_cast<int>(number);
            } else if (key == "mbd" && hasValue) {
                if (!this->number(value, 0, 2, "mbd", number))
                    return false;
                m.macroblockDecision = static_cast<int>(number);
            } else if (key == "aspect" && hasValue) {
                if (!aspectValue(value))
                    return false;
                // Only a whole-number aspect waits for a second half; "1.78" leaves aspectOpen
                // false, so a following bare number is an unknown sub-option.
                aspectOpen = wholeNumber(value).has_value();
            } else if (piece == "autoaspect") {
                m.aspect.clear();
            } else {
                return fail("unknown -lavcopts sub-option '" + piece + "'");
            }
        }
        return true;
    }

    bool lameopts(const std::string& list) {
        for (const std::string& piece : split(list, ':')) {
            if (piece.empty())
                continue;
            const auto [key, value, hasValue] = subOption(piece);
            long number = 0;
            if (piece == "cbr") {
                m.lameMode = LameMode::Cbr;
            } else if (piece == "abr") {
                m.lameMode = LameMode::Abr;
            } else if (key == "vbr" && hasValue) {
                // LAME's modes: 0 constant, 3 average, the others variable.
                if (!this->number(value, 0, 4, "vbr", number))
                    return false;
                // vbr=0 gives Cbr and 3 gives Abr; 1, 2 and 4 give Vbr.
                m.lameMode = number == 0 ? LameMode::Cbr : number == 3 ? LameMode::Abr : LameMode::Vbr;
            } else if (key == "q" && hasValue) {
                if (!this->number(value, 0, 9, "q", number))
                    return false;
                m.lameQuality = static_cast<int>(number);
            } else if (key == "br" && hasValue) {
                if (!this->number(value, 8, 320, "br", number))
                    return false;
                m.lameBitrate = static_cast<int>(number);
            } else {
                return fail("unknown -lameopts sub-option '" + piece + "'");
            }
        }
        return true;
    }

    bool videoFilter(const std::string& chain) {
        for (const std::string& filter : split(chain, ',')) {
            const auto eq = filter.find('=');
            // Only scale is known: text up to the first '=' must be exactly "scale", so "scale"
            // with no size reaches the size check below and fails there.
            if (filter.substr(0, eq) != "scale")
                return fail("unknown video filter '" + filter + "'");
            const auto size = eq == std::string::npos ? std::vector<std::string>{} : split(filter.substr(eq + 1), ':');
            long w = 0;
            long h = 0;
            // When the width fails number(), its message is kept and the "bad scale size" message
            // is dropped by fail.
            if (size.empty() || size.size() > 2 || !this->number(size[0], 1, 16384, "scale width", w))
                return fail("bad scale size in '" + filter + "'");
            m.width = static_cast<int>(w);
            // A width alone clears any height from an earlier scale, so with several scale filters
            // the last one wins in full.
            m.height.reset();
            if (size.size() == 2) {
                if (!this->number(size[1], 1, 16384, "scale height", h))
                    return false;
                m.height = static_cast<int>(h);
            }
        }
        return true;
    }

    // Only names that takesValue accepts reach here; any other name falls through and returns
    // true. Returns false only when the value is rejected.
    bool option(const std::string& name, const std::string& value) {
        long number = 0;
        if (name == "-o") {
            m.output = value;
        } else if (name == "-ovc") {
            if (value != "lavc" && value != "copy")
                return fail("unknown video encoder '" + value + "' for -ovc");
            m.videoLavc = value == "lavc";
            // Setting both flags from the one value means a later -ovc replaces an earlier one
            // entirely.
            m.videoCopy = value == "copy";
        } else if (name == "-oac") {
            if (value == "mp3lame")
                m.audio = AudioEncoder::Mp3Lame;
            else if (value == "lavc")
                m.audio = AudioEncoder::Lavc;
            else if (value == "pcm")
                m.audio = AudioEncoder::Pcm;
            else if (value == "copy")
                m.audio = AudioEncoder::Copy;
            else
                return fail("unknown sound encoder '" + value + "' for -oac");
        } else if (name == "-lavcopts") {
            return lavcopts(value);
        } else if (name == "-lameopts") {
            return lameopts(value);
        } else if (name == "-ofps") {
            // parseRate gives 0 for anything it cannot read, so zero, negative or malformed rates
            // are all rejected here.
            if (parseRate(value) <= 0)
                return fail("bad value '" + value + "' for -ofps");
            m.frameRate = value;
        } else if (name == "-vf") {
            return videoFilter(value);
        } else if (name == "-channels") {
            if (!this->number(value, 1, 8, "-channels", number))
                return false;
            m.channels = static_cast<int>(number);
        } else if (name == "-ref") {
            m.reference = value;
        } else if (name == "-loudness") {
            const std::optional<double> target = signedNumber(value);
            if (!target || *target < -70 || *target > -5)
                return fail("bad value '" + value + "' for -loudness");
            m.loudness = target;
        } else if (name == "-joins") {
            if (value != "fade" && value != "cut")
                return fail("bad value '" + value + "' for -joins");
            m.fadeJoins = value == "fade";
        } else if (name == "-row") {
            const auto parts = split(value, '/');
            long row = 0;
            long rows = 0;
            // The second half is checked against a lower bound of `row`, so "3/2" is rejected
            // while "2/2" passes.
            if (parts.size() != 2 || !this->number(parts[0], 1, 1000000, "-row", row) ||
                !this->number(parts[1], row, 1000000, "-row", rows))
                return fail("bad value '" + value + "' for -row");
            m.row = static_cast<int>(row);
            m.rows = static_cast<int>(rows);
        } else if (name == "-measured") {
            const std::optional<double> measured = signedNumber(value);
            // "none" fails signedNumber and is pushed as an empty entry, keeping each later
            // measure at its input's position.
            if (value != "none" && !measured)
                return fail("bad value '" + value + "' for -measured");
            m.measured.push_back(measured);
        } else if (name == "-chapter") {
            m.chapters.push_back(value);
        } else if (name == "-srate") {
            if (!this->number(value, 1000, 384000, "-srate", number))
                return false;
            m.sampleRate = static_cast<int>(number);
        }
        return true;
    }

private:
    Options& m;
};

// Every option except -identify takes a value; parseArguments treats any other dash word as
// unknown.
bool takesValue(const std::string& name) {
    for (const char* known : {"-o", "-ovc", "-oac", "-lavcopts", "-lameopts", "-ofps", "-vf", "-channels", "-srate",
                              "-ref", "-chapter", "-loudness", "-joins", "-row", "-measured"})
        if (name == known)
            return true;
    return false;
}

} // namespace

bool converts(const Options& options) {
    // A copy converts only with a reference; any other run converts when a frame rate is given or
    // no video codec is named.
    return options.videoCopy ? !options.reference.empty() : !options.frameRate.empty() || options.videoCodec.empty();
}

double parseRate(const std::string& text) {
    // "30000/1001" gives about 29.97 and "25" gives 25; "0/1", "abc" and "1/2/3" give 0, which
    // callers treat as invalid.
    const auto parts = split(text, '/');
    if (parts.size() == 2) {
        const auto num = wholeNumber(parts[0]);
        const auto den = wholeNumber(parts[1]);
        return num && den && *num > 0 && *den > 0 ? double(*num) / double(*den) : 0;
    }
    return parts.size() == 1 ? decimalNumber(text).value_or(0) : 0;
}

ParseResult parseArguments(const std::vector<std::string>& arguments) {
    ParseResult result;
    Parser parser(result.options);
    // The loop stops as soon as the parser holds an error, so only the first problem is reported.
    for (std::size_t i = 0; i < arguments.size() && parser.error.empty(); ++i) {
        const std::string& argument = arguments[i];
        // Empty words, words without a leading dash and a lone "-" are all inputs, wherever they
        // stand.
        if (argument.empty() || argument[0] != '-' || argument == "-") {
            result.options.inputs.push_back(argument);
            continue;
        }
        if (argument == "-identify") {
            result.options.identify = true;
            continue;
        }
        if (!takesValue(argument)) {
            parser.fail("unknown option '" + argument + "'");
            break;
        }
        // The option text can hold "-srate " with no rate, at its end or before another option: the
        // default rate stays.
        const bool last = i + 1 == arguments.size();
        if (argument == "-srate" && (last || takesValue(arguments[i + 1])))
            continue;
        if (last) {
            parser.fail("option '" + argument + "' needs a value");
            break;
        }
        // The result is not checked here; a failure is left in parser.error and ends the loop on
        // the next test.
        parser.option(argument, arguments[++i]);
    }
    if (parser.error.empty() && result.options.inputs.empty())
        parser.fail("no input file given");
    const Options& options = result.options;
    if (parser.error.empty() && options.identify && options.inputs.size() != 1)
        parser.fail("-identify names the codecs of one input");
    if (parser.error.empty() && !options.identify && options.output.empty())
        parser.fail("no output file given (-o)");
    // A copy keeps both streams as the clips have them, or re-encodes a clip to the reference's form.
    if (parser.error.empty() && options.videoCopy != (options.audio == AudioEncoder::Copy) && !options.identify)
        parser.fail("-ovc copy and -oac copy go together");
    if (parser.error.empty() && !options.reference.empty() && (!options.videoCopy || options.inputs.size() != 1))
        parser.fail("-ref goes with -ovc copy and one input");
    if (parser.error.empty() && !options.chapters.empty() && options.chapters.size() != options.inputs.size())
        parser.fail("-chapter is given " + std::to_string(options.chapters.size()) + " times for " +
                    std::to_string(options.inputs.size()) + " inputs");
    // A join evens the sound by each input's loudness, as its conversion measured it.
    const bool measuredEach = options.measured.size() == options.inputs.size();
    if (parser.error.empty() &&
        (options.loudness && !converts(options) ? !measuredEach : !options.measured.empty() && !measuredEach))
        parser.fail("-measured is given " + std::to_string(options.measured.size()) + " times for " +
                    std::to_string(options.inputs.size()) + " inputs");
    result.error = parser.error;
    return result;
}

} // namespace kelto
