// What ends the demo site when it runs as a program. On Linux: SIGINT or SIGTERM. On Windows:
// Ctrl+C or Ctrl+Break, closing its console, or the end of its standard input when that is a
// pipe. The last is how the Windows launcher stops it: a program without a console cannot
// send a hidden site Ctrl+C, and ending the process would cut off its answers. A pipe whose
// writer closes also ends when the launcher dies. Other input (a console, NUL, a file) is
// left alone, so a site started by hand runs until Ctrl+C.
#pragma once

namespace strevo::demo {

class StopRequests {
  public:
    // Before the site starts any thread (on Linux the threads inherit the blocked signals).
    StopRequests();
    // Once the site has stopped: a console that is being closed waits for this.
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    // Returns when a stop request arrives.
    void wait();
};

}  // namespace strevo::demo
