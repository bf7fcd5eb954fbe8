// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "tour_fixture.h"
#include "tourfile/property_bag.h"
#include "tourfile/utf8.h"

using namespace pdc;
using tour_test::Bytes;

namespace {
// Checks the property bag, from writing entries and reading them back by key to turning the whole
// bag into a byte image and loading it again. Reading moves a position for each key, and loading
// an image resets those positions, so the order of calls in these tests matters. Damaged images
// are made by changing one byte of a good one, and each must be refused with its exact fault. The
// rest covers the UTF-8 functions: the strict check, the step through ill-formed bytes, and the
// escaping and cutting of text for display.
std::int16_t int_of(const BagValue* v) {
    EXPECT_NE(v, nullptr);
    return v ? std::get<std::int16_t>(*v) : 0;
}
}  // namespace

TEST(PropertyBag, RepeatedKeysReadBackPerKeyInWritingOrder) {
    PropertyBag bag;
    bag.write("caseNB", std::int16_t{7});
    bag.write("other", std::string("x"));
    bag.write("caseNB", std::int16_t{-3});
    bag.write("other", std::string("y"));
    bag.write("caseNB", std::int16_t{64});

    EXPECT_EQ(int_of(bag.read("caseNB")), 7);
    // A read of another key in between does not move the "caseNB" order.
    EXPECT_EQ(std::get<std::string>(*bag.read("other")), "x");
    EXPECT_EQ(int_of(bag.read("caseNB")), -3);
    // So far both first entries and the second "caseNB" have been read. The earliest entry left in
    // writing order is therefore "other" with y, ahead of the 64.
    EXPECT_EQ(bag.first_unread()->key, "other");
    EXPECT_EQ(int_of(bag.read("caseNB")), 64);
    // Null stands both for a key whose entries are used up and for a key that was never written.
    EXPECT_EQ(bag.read("caseNB"), nullptr);
    EXPECT_EQ(bag.read("absent"), nullptr);
    EXPECT_EQ(std::get<std::string>(*bag.read("other")), "y");
    EXPECT_EQ(bag.first_unread(), nullptr);
    // Keys are exact: no case folding.
    EXPECT_EQ(bag.read("CaseNB"), nullptr);
}

TEST(PropertyBag, ImageGivesBackEntriesTypesAndOrderBitForBit) {
    PropertyBag bag;
    bag.write("i", std::int16_t{-32768});
    bag.write("i", std::int16_t{32767});
    bag.write("d", BagDate{-0.25});
    // NaN is unequal to itself and -0.0 equals 0.0, so an ordinary comparison would fail on the
    // first and miss a lost sign on the second. This is why the doubles are compared by their bits
    // below.
    bag.write("f", std::numeric_limits<double>::quiet_NaN());
    bag.write("f", -0.0);
    bag.write("f", std::numeric_limits<double>::infinity());
    bag.write("t", std::string());
    static constexpr char kOdd[] = "Objectif « 55 » \xE2\x9C\x93\n\0x";
    // The explicit length keeps the null character and the x after it, and drops only the
    // terminator. Building the string from the pointer alone would stop at the null.
    bag.write("t", std::string(kOdd, sizeof kOdd - 1));
    bag.write("", std::int16_t{1});
    bag.write("clé", BagDate{1e300});

    PropertyBag back;
    ASSERT_TRUE(back.set_image(bag.image()).ok());
    ASSERT_EQ(back.entries().size(), bag.entries().size());
    for (std::size_t i = 0; i < bag.entries().size(); ++i) {
        const BagEntry& a = bag.entries()[i];
        const BagEntry& b = back.entries()[i];
        EXPECT_EQ(a.key, b.key) << i;
        // This has to stop the test on a mismatch, because std::get for the wrong type would throw
        // in the visitor.
        ASSERT_EQ(type_of(a.value), type_of(b.value)) << i;
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                const V& w = std::get<V>(b.value);
                if constexpr (std::is_same_v<V, BagDate>)
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(v.days),
                              std::bit_cast<std::uint64_t>(w.days));
                else if constexpr (std::is_same_v<V, double>)
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(w));
                else
                    EXPECT_EQ(v, w);
            },
            a.value);
    }
    // Setting an image forgets the earlier content and every earlier read.
    EXPECT_EQ(int_of(back.read("i")), -32768);
    // One "i" has been read, so without a reset the next read would give 32767 and not -32768
    // again.
    ASSERT_TRUE(back.set_image(bag.image()).ok());
    EXPECT_EQ(int_of(back.read("i")), -32768);
    EXPECT_EQ(back.image(), bag.image());
}

TEST(PropertyBag, RefusesWhatItsImageCouldNotGiveBack) {
    PropertyBag bag;
    // A lead byte with no continuation is refused as a value, and the next line refuses a bad key.
    // The third call goes one byte over the longest key.
    EXPECT_THROW(bag.write("k", std::string("\xC3")), std::invalid_argument);
    EXPECT_THROW(bag.write("\xFF", std::int16_t{0}), std::invalid_argument);
    EXPECT_THROW(bag.write(std::string(PropertyBag::kMaxKeyBytes + 1, 'k'), 0.0),
                 std::invalid_argument);
    // A refused write leaves no partial entry behind.
    EXPECT_TRUE(bag.entries().empty());
    // The longest permitted key has to survive the trip through the image, which fixes the limit
    // from the other side.
    bag.write(std::string(PropertyBag::kMaxKeyBytes, 'k'), 1.0);
    PropertyBag back;
    EXPECT_TRUE(back.set_image(bag.image()).ok());
    EXPECT_EQ(back.entries().size(), 1u);
}

TEST(PropertyBag, BadImagesAreRefusedWithTheirFaultAndLeaveTheBagEmpty) {
    using F = FormatFault;
    using tour_test::fault;
    const Bytes good = tour_test::ImageBuilder{}.int16("a", 1).str("b", "ok").image();
    struct Case {
        const char* what;
        Bytes image;
        FormatError error;
    };
    // Works on a copy, so each case differs from the good image in one byte only and the faults do
    // not add up.
    auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes one_over = good;
    one_over.push_back(0);
    // Offsets: magic 0..3, version 4..5, count 6..9, entry "a" 10..15 (tag at
    // 13), entry "b" 16..25 (tag at 19, text length 20..23).
    const Case cases[] = {
        {"empty", {}, fault(F::NotBag)},
        {"marker", with(0, 'X'), fault(F::NotBag)},
        {"header cut", Bytes(good.begin(), good.begin() + 8), fault(F::BagHeaderTruncated)},
        {"version", with(4, 2), fault(F::UnknownBagVersion, 2, 1)},
        {"count too big", with(9, 0x10), fault(F::TooManyEntries, 0x10000002, 16)},
        {"tag 0", with(13, 0), fault(F::UnknownType, 0, 0, 1)},
        {"tag 5", with(19, 5), fault(F::UnknownType, 5, 0, 2)},
        {"text length past the end", with(20, 3), fault(F::EntryTruncated, 0, 0, 2)},
        {"key length past the end", with(10, 0xFF), fault(F::EntryTruncated, 0, 0, 1)},
        {"bad UTF-8 key", with(12, 0xC0), fault(F::KeyNotUtf8, 0, 0, 1)},
        {"bad UTF-8 text", with(24, 0xFF), fault(F::TextNotUtf8, 0, 0, 2)},
        {"one entry fewer than announced", with(6, 3), fault(F::EntryTruncated, 0, 0, 3)},
        {"one entry more than announced", with(6, 1), fault(F::TrailingBytes, 10)},
        // Every other case leaves many bytes over: this one guards the check
        // of the very last byte.
        {"one byte after the last entry", one_over, fault(F::TrailingBytes, 1)},
    };
    // Entries are numbered from 1 in the faults. The count is stored low byte first, so 0x10 at
    // offset 9 makes 0x10000002 entries against the 16 bytes that follow the header. A count of 3
    // passes that test and fails only at the third entry. A count of 1 leaves the 10 bytes of
    // entry "b" over.
    for (const Case& c : cases) {
        PropertyBag bag;
        // The bag starts with an entry so that the final check proves a failed load clears it, and
        // not merely that it was empty all along.
        bag.write("stale", 1.0);
        const auto set = bag.set_image(c.image);
        // Stops here on an unexpected success, since there would be no error to read on the next
        // line.
        ASSERT_FALSE(set) << c.what;
        EXPECT_EQ(set.error(), c.error) << c.what << ": " << set.error();
        EXPECT_TRUE(bag.entries().empty()) << c.what;
    }
}

TEST(Utf8, StrictWellFormedness) {
    struct Case {
        std::string text;
        bool valid;
    };
    // The limits are tested from both sides: U+D7FF passes and U+D800 fails, U+10FFFF passes and
    // the next value fails. Overlong forms spell a character in more bytes than it needs: C0 AF
    // would decode to 2F, the slash. The null case gives its length, since a plain literal would
    // end up as an empty string.
    const Case cases[] = {
        {"", true},
        {"plain ASCII", true},
        {"\xC3\xA9t\xC3\xA9", true},             // été
        {"\xE2\x82\xAC", true},                  // U+20AC
        {"\xF0\x9F\x90\xB4", true},              // U+1F434
        {"\xF4\x8F\xBF\xBF", true},              // U+10FFFF
        {std::string("\0", 1), true},            // NUL is a character
        {"\x80", false},                         // lone continuation
        {"\xC3", false},                         // cut sequence
        {"\xE2\x82", false},                     // cut sequence
        {"\xC0\xAF", false},                     // overlong '/'
        {"\xC1\xBF", false},                     // overlong
        {"\xE0\x80\xAF", false},                 // overlong
        {"\xF0\x80\x80\xAF", false},             // overlong
        {"\xED\xA0\x80", false},                 // surrogate U+D800
        {"\xED\x9F\xBF", true},                  // U+D7FF, just below
        {"\xF4\x90\x80\x80", false},             // above U+10FFFF
        {"\xF5\x80\x80\x80", false},             // invalid lead
        {"\xFF", false},                         //
        {"\xC3\x28", false},                     // bad continuation
        {"ok\xE2\x82\xACok\xE2\x28\xA1", false}  // bad one after good ones
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Utf8, IllFormedBytesAreReadAsMaximalParts) {
    // Each part a reader replaces by one U+FFFD: a byte that cannot start a
    // character, or a start with the continuation bytes that fit it.
    struct Case {
        std::string text;
        std::vector<std::size_t> lengths;  // of the steps, in order
    };
    const Case cases[] = {
        {"\xC3\xA9", {2}},
        {"\xE2\x82", {2}},            // cut after a fitting byte: one part
        {"\xC0\xAF", {1, 1}},         // never a lead, then a stray byte
        {"\xED\xA0\x80", {1, 1, 1}},  // a surrogate's second byte does not fit
        {"\xF0\x9F\x90(", {3, 1}},    // three of four, then '('
        {"\xF4\x90\x80\x80", {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> lengths;
        // The loop moves on only by the length it is given, so each step, even over a bad byte,
        // has to take at least one byte. The lengths together cover the whole text.
        for (std::size_t i = 0; i < c.text.size();) {
            const Utf8Step s = utf8_step(c.text, i);
            lengths.push_back(s.length);
            i += s.length;
        }
        EXPECT_EQ(lengths, c.lengths) << testing::PrintToString(c.text);
    }
    // The code is put together from the payload bits: E2 80 AE gives 2, 0 and 2E, which is U+202E.
    EXPECT_EQ(utf8_step("\xE2\x80\xAE", 0).code, U'\u202E');
    EXPECT_EQ(utf8_step("\xF0\x9F\x90\xB4", 0).code, U'\U0001F434');
}

TEST(Utf8, ShownTextEscapesWhatCouldDriveATerminalAndIsCutOnACharacter) {
    struct Case {
        std::string text;
        const char* shown;
    };
    // What is escaped is written byte by byte as three octal digits, so C2 9B, one well-formed
    // character, becomes \302\233. Some literals are split in two because a hex escape in C++
    // would take in the digits or letters that follow it.
    const Case cases[] = {
        {"plain \xC3\xA9t\xC3\xA9 \xE2\x9C\x93", "plain \xC3\xA9t\xC3\xA9 \xE2\x9C\x93"},
        {"a\nb\x7F", "a\\012b\\177"},
        {"\x1B]0;title\x07", "\\033]0;title\\007"},
        {"\xC2\x9B"
         "2J",
         "\\302\\2332J"},  // CSI, a C1 control
        {"\xE2\x80\xAE"
         "evil",
         "\\342\\200\\256evil"},                                           // right-to-left override
        {"\xE2\x81\xA6x\xE2\x81\xA9", "\\342\\201\\246x\\342\\201\\251"},  // isolate
        {"55\xFF", "55\\377"},
        {"\xE2\x80\xAB\xE2\x80\xA9", "\\342\\200\\253\xE2\x80\xA9"},  // U+2029 is no control
    };
    for (const Case& c : cases)
        EXPECT_EQ(escaped_text(c.text), c.shown) << testing::PrintToString(c.text);
    // The text is 4 bytes long and the limit of 3 falls inside the second character. The cut moves
    // back to 2 bytes, and an ellipsis marks it.
    EXPECT_EQ(shown_text("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9\xE2\x80\xA6");  // é…
    // A text exactly as long as the limit is shown whole, with no ellipsis.
    EXPECT_EQ(shown_text("abc", 3), "abc");
    // The limit counts the bytes of the original text, before escaping. The a, the escape
    // character and the b make 3, although they take six characters on the screen.
    EXPECT_EQ(shown_text("a\x1B"
                         "bcdef",
                         3),
              "a\\033b\xE2\x80\xA6");
}
