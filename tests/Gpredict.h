#pragma once
// gpredict (Debian's gpredict 2.3) as a real tracker in the tests: its TLE
// update from the network, run headless (Xvfb) from a home of its own, and
// what it stored; a static file server on loopback to fetch from.

#include <string>

namespace gpredict_test {

// What gpredict keeps for one satellite: the keys of its satdata/N.sat.
struct StoredSet {
    std::string Name;      // NAME=
    std::string Nickname;  // NICKNAME=
    std::string Line1;     // TLE1=
    std::string Line2;     // TLE2=
};

struct UpdateResult {
    bool Stored = false;   // the update ended and N.sat holds a set
    StoredSet Set;
    std::string SatFile;   // N.sat as gpredict wrote it
    std::string Messages;  // the steps with their times, or what did not happen
};

// Points gpredict's one TLE source at url (an http:// address on loopback),
// runs "Edit > Update TLE data from network" and returns what it stored for
// the catalogue number. gpredict's home is workDir/home (workDir must exist);
// a home left there by an earlier call is used again, with what gpredict
// stored then, so that successive updates can be followed. Bounded in time:
// a step that does not happen within its time gives Stored == false and says
// which in Messages.
UpdateResult UpdateFromNetwork(const std::string& url, const std::string& workDir, int catalogue = 99999);

// `python3 -m http.server` serving one folder on a free port of 127.0.0.1,
// its request log in logPath; stopped when it goes.
class StaticHttpServer {
public:
    StaticHttpServer(const std::string& folder, const std::string& logPath);
    ~StaticHttpServer();
    StaticHttpServer(const StaticHttpServer&) = delete;
    StaticHttpServer& operator=(const StaticHttpServer&) = delete;

    int Port() const { return port_; }
    // http://127.0.0.1:PORT/path (path without its leading slash).
    std::string Url(const std::string& path) const;
    // The lines it logged so far, one per request.
    std::string Requests() const;

private:
    int pid_ = -1;
    int port_ = 0;
    std::string logPath_;
};

}  // namespace gpredict_test
