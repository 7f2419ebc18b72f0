// What becomes of the names a far end gives its files.
#include "serial/download_names.hpp"

#include <gtest/gtest.h>

namespace {

TEST(DownloadNames, AFarEndsNameCanOnlyNameAVisibleFileInTheFolder) {
    const struct {
        std::string offered;
        std::string safe;
    } cases[] = {
        {"report.txt", "report.txt"},
        {"../../x", "x"},
        {"/etc/passwd", "passwd"},
        {"dir/sub/", ""},
        {"C:\\DOS\\A.EXE", "A.EXE"},
        {".bashrc", "bashrc"},
        {". . .x", "x"},
        {"..", ""},
        {"a\tb\x01\x7f"
         "c",
         "abc"},
        {"name   ", "name"},
        {std::string(300, 'a'), std::string(100, 'a')},
        // Cut before a UTF-8 character that would not fit whole.
        {std::string(99, 'a') + "\xC3\xA9" + "z", std::string(99, 'a')},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serial::download_safe_name(c.offered), c.safe) << c.offered;
}

} // namespace
