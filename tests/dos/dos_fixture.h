// A temporary tree mounted as drives C and D, with the host working
// directory and the settings restored afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/dos/dos.h"
#include "support/progtest.h"

class DosTree : public ::testing::Test {
 protected:
  zevtest::TempDir tmp;
  std::string root, c, d;  // host folders: the temporary root, drives C and D
  std::string saved_cwd;

  void SetUp() override {
    saved_cwd = cwd();
    root = zevtest::real_path(tmp.path());
    c = root + "/c";
    d = root + "/d";
    mkdirs("c");
    mkdirs("d");
    ASSERT_EQ(::chdir(c.c_str()), 0);
    use_drives("C=" + c + ";D=" + d);
  }
  void TearDown() override {
    (void)::chdir(saved_cwd.c_str());
    ::unsetenv("ZEVANORT_DRIVES");
    ::unsetenv("ZEVANORT_PATH");
    dos::reset();
  }

  static std::string cwd() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? buf : "";
  }
  void use_drives(const std::string& setting) {
    ::setenv("ZEVANORT_DRIVES", setting.c_str(), 1);
    dos::reset();
  }
  // Folders and files below the temporary root.
  void mkdirs(const std::string& rel) {
    std::string p = root;
    size_t pos = 0;
    while (pos <= rel.size()) {
      size_t next = rel.find('/', pos);
      if (next == std::string::npos) next = rel.size();
      p += "/" + rel.substr(pos, next - pos);
      ::mkdir(p.c_str(), 0777);
      pos = next + 1;
    }
  }
  void touch(const std::string& rel, const std::string& content = "", mode_t mode = 0644) {
    std::string p = root + "/" + rel;
    zevtest::write_file(p, content);
    ::chmod(p.c_str(), mode);
  }
};
