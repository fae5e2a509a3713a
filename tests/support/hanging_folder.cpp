// hanging_folder MOUNTPOINT REQUEST_LOG PROGRAM [ARGS...]
//
// Runs PROGRAM in a private mount namespace where MOUNTPOINT is a FUSE folder
// that takes every request and never answers it, as the share of a station
// switched off does. SIGINT and SIGTERM are passed on to PROGRAM. Each
// request the kernel sends is written to REQUEST_LOG as one line "opcode
// name" (the name for a LOOKUP; "interrupt" for an interrupt, which is
// failed). Exits with PROGRAM's status, 128 + the signal that ended it, or
// 77 when this system cannot make such a folder (no /dev/fuse, no right to
// mount).
#include <fcntl.h>
#include <linux/fuse.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kCannot = 77;

volatile sig_atomic_t program = 0;

void PassOn(int signal_number) {
  if (program > 0) ::kill(static_cast<pid_t>(program), signal_number);
}

int Cannot(const char* what) {
  std::fprintf(stderr, "hanging_folder: %s: %s\n", what, std::strerror(errno));
  return kCannot;
}

bool WriteText(const char* file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  return static_cast<bool>(out.flush());
}

// A user namespace gives the right to mount to a user who is not root.
bool EnterNamespaces() {
  if (::geteuid() == 0) return ::unshare(CLONE_NEWNS) == 0;
  const std::string uid = std::to_string(::geteuid());
  const std::string gid = std::to_string(::getegid());
  return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && WriteText("/proc/self/setgroups", "deny") &&
         WriteText("/proc/self/uid_map", uid + " " + uid + " 1") &&
         WriteText("/proc/self/gid_map", gid + " " + gid + " 1");
}

// Answers the kernel's first request, INIT, so that later requests reach
// the device and can be told, and answers nothing after it but interrupts:
// a request taken here holds its caller until it is answered, so the one a
// dying process interrupts is failed with EINTR, and the process can end.
void TakeRequests(int fuse, const char* log_file) {
  std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 1024 * 1024);
  std::ofstream log(log_file);
  for (;;) {
    const ssize_t n = ::read(fuse, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) return;
    fuse_in_header in;
    std::memcpy(&in, buffer.data(), sizeof in);
    if (in.opcode == FUSE_INIT) {
      struct {
        fuse_out_header head;
        fuse_init_out init;
      } reply{};
      reply.head.len = sizeof reply;
      reply.head.unique = in.unique;
      reply.init.major = FUSE_KERNEL_VERSION;
      reply.init.minor = FUSE_KERNEL_MINOR_VERSION;
      reply.init.max_write = 4096;
      if (::write(fuse, &reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) return;
      continue;
    }
    if (in.opcode == FUSE_INTERRUPT) {
      // Logged, so that a reader can tell the questions a stopped thread
      // asks after its first one failed (a leak checker stops every thread
      // at exit) from the program's own.
      log << in.opcode << " interrupt\n" << std::flush;
      fuse_interrupt_in interrupt;
      std::memcpy(&interrupt, buffer.data() + sizeof in, sizeof interrupt);
      fuse_out_header failed{};
      failed.len = sizeof failed;
      failed.error = -EINTR;
      failed.unique = interrupt.unique;
      if (::write(fuse, &failed, sizeof failed) != static_cast<ssize_t>(sizeof failed)) return;
      continue;
    }
    std::string name;
    if (in.opcode == FUSE_LOOKUP) name.assign(buffer.data() + sizeof in);
    log << in.opcode << ' ' << name << '\n' << std::flush;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "uso: hanging_folder PONTO_DE_MONTAGEM REGISTRO PROGRAMA [ARGUMENTOS...]\n");
    return 2;
  }
  if (!EnterNamespaces()) return Cannot("namespace");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Cannot("mount --make-rprivate /");
  const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse < 0) return Cannot("/dev/fuse");
  const std::string options = "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=" +
                              std::to_string(::getuid()) + ",group_id=" + std::to_string(::getgid());
  if (::mount("hanging", argv[1], "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) return Cannot("mount");

  std::thread(TakeRequests, fuse, argv[2]).detach();
  // Caught here, the default again in PROGRAM once it is executed.
  struct sigaction pass_on {};
  pass_on.sa_handler = PassOn;
  ::sigaction(SIGINT, &pass_on, nullptr);
  ::sigaction(SIGTERM, &pass_on, nullptr);
  const pid_t child = ::fork();
  if (child < 0) return Cannot("fork");
  if (child == 0) {
    ::execv(argv[3], argv + 3);
    std::perror("hanging_folder: exec");
    ::_exit(127);
  }
  program = child;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Leaving ends the namespace and the folder with it; the kernel fails
  // whatever still waits on it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
