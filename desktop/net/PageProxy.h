#pragma once

#include "kit/NetworkZone.h"

#include <functional>
#include <memory>
#include <string>

namespace qoro
{

/// Through here pages reach the network: a SOCKS 5 proxy (RFC 1928, RFC 1929) on 127.0.0.1, on a free port, which
/// resolves names itself, and looks at an address as it connects to it. Nobody uses it without the password, which is
/// made anew with each proxy.
///
/// It runs on a thread of its own, holds 64 KiB for each connection, and has at most 64 of them.
class PageProxy
{
public:
    /// @param on_refusal told what has been refused ("nas.example:80, which is 192.168.1.7"), on the proxy's thread;
    ///        not null
    explicit PageProxy(std::function<void(const std::string& where)> on_refusal);
    /// Ends every connection.
    ~PageProxy();
    PageProxy(const PageProxy&) = delete;
    PageProxy& operator=(const PageProxy&) = delete;

    /// "socks5://user:password@127.0.0.1:41234"; empty when it can't listen.
    std::string address() const;
    /// The innermost zone that pages reach from now on, public at first. Connections that go further inside end.
    void set_reach(NetworkZone reach);

    /// Whether this machine's settings lead web addresses through a proxy of its network, so that names are not
    /// resolved here. Waits for a second at most.
    static bool system_has_proxy();

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace qoro
