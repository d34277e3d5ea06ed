// usagegen: makes the text of --help (as a C++ header) and the manual page
// from the one usage text, dist/usage.txt.
//
//   usagegen SOURCE HELP_HEADER.h MANUAL_PAGE.6 VERSION DATE

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/usagegen/usage_text.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw orv::usage::UsageError("cannot read " + path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Written beside its place and renamed there, so that a failed run leaves
// no half file for the build to take as made.
void WriteAll(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".new";
  std::ofstream out(temporary, std::ios::binary);
  out << text;
  out.close();
  if (!out || std::rename(temporary.c_str(), path.c_str()) != 0)
    throw orv::usage::UsageError("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: usagegen SOURCE HELP_HEADER.h MANUAL_PAGE.6 VERSION DATE\n");
    return 2;
  }
  const std::string source = argv[1];
  try {
    const orv::usage::UsageText usage = orv::usage::ParseUsage(ReadAll(source));
    WriteAll(argv[2], orv::usage::HelpHeader(orv::usage::HelpText(usage)));
    WriteAll(argv[3], orv::usage::ManualPage(usage, argv[4], argv[5]));
  } catch (const orv::usage::UsageError& e) {
    std::fprintf(stderr, "usagegen: %s: %s\n", source.c_str(), e.what());
    return 1;
  }
  return 0;
}
