/*
 * Answers the engine's questions about a desktop system, asking SDL or the operating system afresh
 * on each call and keeping nothing between calls. A device fact that cannot be had comes back as a
 * fixed fallback text, and a failed look at the network counts as no network; only opening a link
 * passes a reason back. The font list is made in two steps elsewhere: the configured folders
 * first, then the files in them.
 */
#include "engine/platform/desktop/desktop_platform.hpp"

#include <SDL.h>
#include <ifaddrs.h>
#include <limits.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/platform/system_fonts.hpp"

namespace engine::platform {
namespace {

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // With "/usr/bin:/bin" (13 characters) start goes 0, 9, 14 and the loop ends; end + 1 after the
  // last entry always lies past the size.
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    // Empty entries are skipped, so the working folder is not searched on their account.
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string Desktop::default_data_dir() {
  char* p = SDL_GetPrefPath("escape-rooms", "escape");
  if (!p) return ".escape-data";
  std::string out(p);
  // SDL allocated the text, so it goes back through SDL_free, and only after out has its copy.
  SDL_free(p);
  return out;
}

std::string Desktop::device_name() {
  char buf[HOST_NAME_MAX + 1] = {};
  // The last byte is kept from gethostname and stays zero, so a name that was cut short still
  // ends.
  if (::gethostname(buf, sizeof buf - 1) != 0) return "unknown";
  return buf;
}

std::string Desktop::os_text() {
  utsname u{};
  if (::uname(&u) != 0) return "unknown";
  return std::string(u.sysname) + " " + u.release;
}

// A usable interface: up, running, not loopback, with an IPv4 address or a routable IPv6 one
// (a link-local IPv6 address alone appears on links that reach nothing).
bool Desktop::network_reachable() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // The list has an entry for each address of an interface, and an entry may carry no address at
    // all.
    if (!a->ifa_addr) continue;
    const unsigned flags = a->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
    if (a->ifa_addr->sa_family == AF_INET) {
      found = true;
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
      found = !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
  }
  freeifaddrs(list);
  return found;
}

bool Desktop::open_url(const std::string& url, std::string* error) {
#ifdef __linux__
  // SDL hands the link to xdg-open and cannot tell when that is missing.
  if (!on_path("xdg-open")) {
    if (error) *error = "no xdg-open on this system (Debian: xdg-utils)";
    return false;
  }
#endif
  if (SDL_OpenURL(url.c_str()) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  return true;
}

std::unique_ptr<Platform> make_native() { return std::make_unique<Desktop>(); }

std::vector<std::string> Desktop::system_font_files() { return font_files_in(font_folders()); }

}  // namespace engine::platform
