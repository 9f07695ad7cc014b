// desktrio: the desk accessory and the host it runs in.
#include <cstdio>
#include <cstring>

namespace {

void usage(FILE* to) {
  std::fprintf(to,
               "usage: desktrio [--help] [--version]\n"
               "A Calculator, a Clock and a Print Spooler in windows of their own.\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("desktrio %s\n", DESKTRIO_VERSION);
      return 0;
    }
    std::fprintf(stderr, "desktrio: unknown option '%s' (try --help)\n", argv[i]);
    return 2;
  }
  std::fprintf(stderr,
               "desktrio: the window environment is not built yet, so there is nothing to show;\n"
               "only the platform layer exists so far.\n");
  return 1;
}
