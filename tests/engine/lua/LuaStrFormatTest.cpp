// string.format with positional arguments: results, and the errors of bad items.
#include "LuaScriptState.h"

#include <gtest/gtest.h>

namespace {

// Runs each row as the chunk "result = <call>" and reads the global back as text. Integer
// conversions keep the low 32 bits, so 2^40 + 5 prints as 5 and -1 under %x as ffffffff, while NaN
// and infinity print as 0.
TEST(LuaStrFormat, Results) {
  struct Row {
    const char* call;
    // A std::string and not a C string, because two rows expect a zero byte in the result and give
    // their length explicitly.
    std::string expected;
  } rows[] = {
    {"string.format('%2$s %1$s', 'a', 'b')", "b a"},
    {"string.format('%1$s %s', 'first', 'second')", "first second"},
    {"string.format('%3$s%s', 'a', 'b', 'c', 'd')", "cd"},   // position 3, then 4
    {"string.format('%5.2f', 3.14159)", " 3.14"},
    {"string.format('100%% %d', 7)", "100% 7"},
    {"string.format('%x %X %o', -1, 255, 8)", "ffffffff FF 10"},
    {"string.format('%d %i %u', 3.9, -3.9, 4)", "3 -3 4"},
    {"string.format('%d', 0/0)", "0"},
    {"string.format('%d', 2^40 + 5)", "5"},
    {"string.format('%d', 1/0)", "0"},
    {"string.format('%c%c', 72, 105)", "Hi"},
    {"string.format('%q', 'a\"b\\n')", "\"a\\\"b\\\n\""},
    {"string.format('%q', 'x\\0y\\\\')", "\"x\\000y\\\\\""},
    {"string.format('[%10s]', 'abc')", "[       abc]"},
    {"string.format('[%-4s]', 'ab')", "[ab  ]"},
    {"string.format('%.2s', 'abcdef')", "ab"},
    {"string.format('%10s', string.rep('x', 150))", std::string(150, 'x')},
    {"string.format('%.3s', string.rep('x', 150))", "xxx"},
    {"string.format('%e %g %G', 1500, 0.0001, 1e20)", "1.500000e+03 0.0001 1E+20"},
    {"string.format('%s', 12)", "12"},
    {"string.format('a\\0b')", std::string("a\0b", 3)},
    {"string.format('%c', 0)", std::string(1, '\0')},
  };
  LuaScriptState state;
  for (const Row& row : rows) {
    // Asserts, since after a failed chunk the global would still hold the previous row's value.
    ASSERT_EQ(state.Run(std::string("result = ") + row.call), "") << row.call;
    EXPECT_EQ(state.Global("result"), row.expected) << row.call;
  }
}

// Arguments are counted from the format string as #1: in '%s %s' with only 'a', 'a' is #2 and the
// missing value is #3.
TEST(LuaStrFormat, Errors) {
  struct Row {
    const char* call;
    // Looked for anywhere in the error, which may carry the chunk's position in front.
    const char* message;
  } rows[] = {
    {"string.format('%100d', 1)", "invalid format (width or precision too long)"},
    {"string.format('%.100f', 1)", "invalid format (width or precision too long)"},
    {"string.format('%-----------------99d', 1)", "invalid format (width or precision too long)"},
    {"string.format('abc%')", "invalid option in `format'"},
    {"string.format('%y', 1)", "invalid option in `format'"},
    {"string.format('%5', 1)", "invalid option in `format'"},
    {"string.format('%d')", "bad argument #2 to 'format' (number expected, got no value)"},
    {"string.format('%s %s', 'a')", "bad argument #3 to 'format'"},
    {"string.format('%d', {})", "number expected, got table"},
  };
  LuaScriptState state;
  // A call that succeeds returns "", in which no message is found, so it fails its row too. The
  // second Run is evaluated only when a row fails, to print the error.
  for (const Row& row : rows)
    EXPECT_NE(state.Run(row.call).find(row.message), std::string::npos) << row.call << ": " << state.Run(row.call);
}

}  // namespace
