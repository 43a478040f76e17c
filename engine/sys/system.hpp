// Facts about the device and the build, and the few system services the game asks for.
#pragma once
#include <string>

namespace engine::sys {

// The player's data folder (preferences, device id, log). The app sets it before anything else.
void set_data_dir(const std::string& dir);
const std::string& data_dir();

// The platform's own identifier for the device where it keeps one; else a random 128-bit
// identifier as 32 lowercase hex digits, made on first use and kept in
// <data_dir>/device-id so it is the same on every run. Without a data folder, or when the file
// cannot be written, the identifier only lasts for this run (and a log line says so).
std::string device_id();

std::string device_name();   // host name
std::string os_text();       // system name and release, e.g. "Linux 6.1.0"
std::string product_name();  // from the build
std::string version_text();  // from the build

// The millisecond part (0..999) of the local clock.
int local_millisecond();

// Opens a link through the platform; a link it cannot open is logged with the reason.
void open_url(const std::string& url);

}  // namespace engine::sys
