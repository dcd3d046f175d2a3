#pragma once

// Names the calling thread as the system shows it (/proc/PID/task/TID/comm,
// top, gdb), so a look at a running program tells its threads apart. At most
// 15 characters are kept.
void NameThisThread(const char* name);
