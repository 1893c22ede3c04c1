/*
 * Checks how ParseRenderArguments turns command-line words into a RenderOptions, a request for
 * help or a refusal with a message. A good line is paired with the options it should give: the
 * defaults plus two file names, then the fields its words set. The comparison covers untouched
 * fields too, so a row also shows that an option changes nothing but its own field. Bad lines are
 * matched by a part of the message, which leaves the wording around it free to change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/render/RenderOptions.h"

namespace tidewell {

namespace {

// Handed to the parser as the plug-in to use when the line has no --plugin. The parser's result is
// compared as text, so no bundle needs to exist here.
const std::string kDefaultBundle = "/build/Tidewell.vst3";

struct GoodLine {
    std::vector<std::string> args;
    RenderOptions expected;
};

// Starts from a default-constructed RenderOptions, so the expected defaults are whatever that type
// sets. A changed default passes here unless a row names the value.
RenderOptions Expect(const std::string& in, const std::string& out) {
    RenderOptions options;
    options.pluginPath = kDefaultBundle;
    options.inputPath = in;
    options.outputPath = out;
    return options;
}

// The message is printed if a good line is refused. The options are returned even then, so the
// comparison that follows reports its differences as well.
RenderOptions Parsed(const std::vector<std::string>& args) {
    RenderOptions options;
    std::string error;
    EXPECT_EQ(ParseRenderArguments(args, kDefaultBundle, options, error), ParseOutcome::kOk)
        << error;
    return options;
}

// Compares field by field, so a failure names the field. A new field in RenderOptions has to be
// added here, or the rows will not notice it.
void ExpectSameOptions(const RenderOptions& actual, const RenderOptions& expected) {
    EXPECT_EQ(actual.inputPath, expected.inputPath);
    EXPECT_EQ(actual.outputPath, expected.outputPath);
    EXPECT_EQ(actual.pluginPath, expected.pluginPath);
    // The loop below indexes both lists, so unequal lengths must stop here. The assertion leaves
    // this function only; the caller goes on with its next line.
    ASSERT_EQ(actual.params.size(), expected.params.size());
    for (size_t i = 0; i < actual.params.size(); ++i) {
        EXPECT_EQ(actual.params[i].key, expected.params[i].key);
        // Exact comparison works because the text and the literal in a row name the same number,
        // such as " -2.5e1 " and -2.5e1.
        EXPECT_EQ(actual.params[i].plainValue, expected.params[i].plainValue);
    }
    EXPECT_EQ(actual.listParams, expected.listParams);
    EXPECT_EQ(actual.blockSize, expected.blockSize);
    EXPECT_EQ(actual.use64Bit, expected.use64Bit);
    EXPECT_EQ(actual.bypass, expected.bypass);
    EXPECT_EQ(actual.tailSeconds, expected.tailSeconds);
    EXPECT_EQ(actual.saveStatePath, expected.saveStatePath);
    EXPECT_EQ(actual.loadStatePath, expected.loadStatePath);
    EXPECT_EQ(actual.presetPath, expected.presetPath);
    EXPECT_EQ(actual.tuningPath, expected.tuningPath);
}

} // namespace

TEST(RenderArguments, GoodCommandLinesGiveTheirOptions) {
    std::vector<GoodLine> lines;
    { lines.push_back({{"in.wav", "out.wav"}, Expect("in.wav", "out.wav")}); }
    {
        RenderOptions o = Expect("in.aiff", "out.flac");
        // The second "=" in "--param=Master Volume=100" splits name from value, and blanks around
        // either are dropped, so " 3 = -2.5e1 " gives "3" and -25. Keys stay text, even "3" and
        // "0x62706173": the parser does not look parameters up. The list keeps the order of the
        // command line.
        o.params = {{"Mix", 45.0}, {"Master Volume", 100.0}, {"0x62706173", 1.0}, {"3", -2.5e1}};
        lines.push_back({{"--param", "Mix=45", "in.aiff", "--param=Master Volume=100", "out.flac",
                          "--param", "0x62706173=1", "--param", " 3 = -2.5e1 "},
                         o});
    }
    {
        RenderOptions o = Expect("a.wav", "b.wav");
        o.blockSize = 64;
        o.use64Bit = true;
        o.bypass = true;
        o.tailSeconds = 2.5;
        o.pluginPath = "/tmp/Other.vst3";
        lines.push_back({{"--block", "64", "--64", "--bypass", "--tail=2.5", "--plugin",
                          "/tmp/Other.vst3", "a.wav", "b.wav"},
                         o});
    }
    {
        RenderOptions o = Expect("a.wav", "b.wav");
        o.blockSize = 1;
        o.tailSeconds = 0.0;
        o.saveStatePath = "s.bin";
        o.loadStatePath = "l.bin";
        lines.push_back({{"--block=1", "--tail", "0", "--save-state", "s.bin", "--load-state=l.bin",
                          "a.wav", "b.wav"},
                         o});
    }
    {
        RenderOptions o = Expect("a.wav", "b.wav");
        o.presetPath = "p.vstpreset";
        o.tuningPath = "t.csv";
        // The same options in the other order, and with "=" in place of a separate word, must give
        // the same result.
        lines.push_back({{"--preset", "p.vstpreset", "a.wav", "--tuning", "t.csv", "b.wav"}, o});
        lines.push_back({{"--tuning=t.csv", "--preset=p.vstpreset", "a.wav", "b.wav"}, o});
    }
    {
        // After "--" even a name that starts with a dash is a file.
        lines.push_back({{"--", "-in.wav", "-out.wav"}, Expect("-in.wav", "-out.wav")});
    }
    {
        RenderOptions o = Expect("", "");
        // Listing needs no files, so both paths stay empty.
        o.listParams = true;
        lines.push_back({{"--list-params"}, o});
    }
    {
        // Parameters can be saved as a state without rendering anything.
        RenderOptions o = Expect("", "");
        o.params = {{"Mix", 0.0}};
        o.saveStatePath = "mix0.bin";
        lines.push_back({{"--param", "Mix=0", "--save-state", "mix0.bin"}, o});
    }
    {
        RenderOptions o = Expect("in.wav", "out.wav");
        // Both limits are themselves allowed. The refused lines below hold the other side, such as
        // a tail of 3601 seconds.
        o.blockSize = kMaxBlockSize;
        o.tailSeconds = kMaxTailSeconds;
        lines.push_back(
            {{"in.wav", "out.wav", "--block", std::to_string(kMaxBlockSize), "--tail", "3600"}, o});
    }
    for (const GoodLine& line : lines) {
        SCOPED_TRACE(::testing::PrintToString(line.args));
        ExpectSameOptions(Parsed(line.args), line.expected);
    }
}

// Help is given even where the rest of the line would be refused: "in.wav" alone lacks an output
// file, yet "in.wav --help" is no error.
TEST(RenderArguments, HelpWinsOverEverythingElse) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h"}, {"in.wav", "--help"}, {"--list-params", "--help"}}) {
        RenderOptions options;
        std::string error;
        EXPECT_EQ(ParseRenderArguments(args, kDefaultBundle, options, error), ParseOutcome::kHelp);
    }
}

TEST(RenderArguments, BadCommandLinesAreRefusedWithAReason) {
    struct BadLine {
        std::vector<std::string> args;
        std::string reason; // a part of the message
    };
    // Several values are ones a plain strtod would take: "nan", "inf" and "0x10" as numbers, "4x"
    // as 4 with a rest. "1e999" is beyond the range of a double, and the twenty-digit block size
    // beyond a 64-bit integer, so an overflow must be refused and not wrapped or clamped.
    const std::vector<BadLine> lines = {
        {{}, "INPUT and an OUTPUT"},
        {{"in.wav"}, "OUTPUT file is needed"},
        {{"a.wav", "b.wav", "c.wav"}, "too many files"},
        {{"--frobnicate", "a.wav", "b.wav"}, "unknown option '--frobnicate'"},
        {{"-x", "a.wav", "b.wav"}, "unknown option '-x'"},
        {{"a.wav", "b.wav", "--param"}, "--param needs a value"},
        {{"--param", "Mix", "a.wav", "b.wav"}, "NAME=VALUE"},
        {{"--param", "=4", "a.wav", "b.wav"}, "names no parameter"},
        {{"--param", "Mix=", "a.wav", "b.wav"}, "is not a number"},
        {{"--param", "Mix=abc", "a.wav", "b.wav"}, "'abc' for parameter 'Mix' is not a number"},
        {{"--param", "Mix=4x", "a.wav", "b.wav"}, "is not a number"},
        {{"--param", "Mix=nan", "a.wav", "b.wav"}, "is not a number"},
        {{"--param", "Mix=inf", "a.wav", "b.wav"}, "is not a number"},
        {{"--param", "Mix=0x10", "a.wav", "b.wav"}, "is not a number"},
        {{"--param", "Mix=1e999", "a.wav", "b.wav"}, "is not a number"},
        {{"--block", "0", "a.wav", "b.wav"}, "--block takes a whole number"},
        {{"--block", "-5", "a.wav", "b.wav"}, "--block takes a whole number"},
        {{"--block", "12.5", "a.wav", "b.wav"}, "--block takes a whole number"},
        {{"--block", "65537", "a.wav", "b.wav"}, "--block takes a whole number"},
        {{"--block", "99999999999999999999", "a.wav", "b.wav"}, "--block takes a whole number"},
        {{"--tail", "-1", "a.wav", "b.wav"}, "--tail takes a number of seconds"},
        {{"--tail", "soon", "a.wav", "b.wav"}, "--tail takes a number of seconds"},
        {{"--tail", "3601", "a.wav", "b.wav"}, "--tail takes a number of seconds"},
        {{"--64=yes", "a.wav", "b.wav"}, "--64 takes no value"},
        {{"--plugin=", "a.wav", "b.wav"}, "--plugin needs the path"},
        {{"--save-state=", "a.wav", "b.wav"}, "--save-state needs a file name"},
        {{"--list-params", "a.wav", "b.wav"}, "--list-params renders nothing"},
        {{"--tuning=", "a.wav", "b.wav"}, "--tuning needs a file name"},
        {{"a.wav", "b.wav", "--tuning"}, "--tuning needs a value"},
        {{"--tuning", "t.csv", "--save-state", "s.bin"}, "--tuning writes what a render"},
        {{"--tuning", "t.csv", "--list-params"}, "--tuning writes what a render"},
    };
    for (const BadLine& line : lines) {
        SCOPED_TRACE(::testing::PrintToString(line.args));
        RenderOptions options;
        std::string error;
        // Options and message are fresh for each line, so a reason left over from the line before
        // cannot satisfy the check.
        EXPECT_EQ(ParseRenderArguments(line.args, kDefaultBundle, options, error),
                  ParseOutcome::kError);
        EXPECT_NE(error.find(line.reason), std::string::npos) << error;
    }
}

} // namespace tidewell
