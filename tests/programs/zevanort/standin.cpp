// A stand-in for the launcher's children in tests. Copied into a program
// directory under a child's name, it
// - appends "<name> start=<first character of start.inf, or -> args=<n>
//   cwd=<host working directory>" to the file named by ZEVTEST_LOG,
// - writes "[<name>]" to standard output,
// - carries out the lines of the file named by ZEVTEST_ACTIONS that begin
//   with its name: "<name> write <file> <line>" writes <file> as one CR LF
//   line (the rest of the action line, blanks kept), "<name> copy <from>
//   <to>" copies a file; both relative to the working directory;
//   "<name> sleep <ms>" waits that long (a program the user is busy in).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string slurp(const std::string& path, bool* ok = nullptr) {
  std::ifstream in(path, std::ios::binary);
  if (ok) *ok = static_cast<bool>(in);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = argv[0];
  name = name.substr(name.rfind('/') + 1);
  bool have = false;
  std::string start = slurp("start.inf", &have);
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  if (const char* log = std::getenv("ZEVTEST_LOG")) {
    std::ofstream out(log, std::ios::app);
    out << name << " start=" << (have && !start.empty() ? start.substr(0, 1) : "-") << " args=" << argc - 1
        << " cwd=" << cwd << "\n";
  }
  std::printf("[%s]\n", name.c_str());
  std::fflush(stdout);
  if (const char* actions = std::getenv("ZEVTEST_ACTIONS")) {
    std::istringstream in(slurp(actions));
    std::string line;
    while (std::getline(in, line)) {
      if (line.compare(0, name.size() + 1, name + " ") != 0) continue;
      std::string rest = line.substr(name.size() + 1);
      size_t s1 = rest.find(' ');
      std::string verb = rest.substr(0, s1);
      std::string args = s1 == std::string::npos ? "" : rest.substr(s1 + 1);
      size_t s2 = args.find(' ');
      std::string file = args.substr(0, s2);
      std::string text = s2 == std::string::npos ? "" : args.substr(s2 + 1);
      if (verb == "write") {
        std::ofstream(file, std::ios::binary) << text << "\r\n";
      } else if (verb == "copy") {
        bool ok = false;
        std::string bytes = slurp(file, &ok);
        if (ok) std::ofstream(text, std::ios::binary) << bytes;
      } else if (verb == "sleep") {
        ::usleep(static_cast<useconds_t>(std::atoi(file.c_str())) * 1000);
      }
    }
  }
  return 3;  // the launcher does not look at exit codes
}
