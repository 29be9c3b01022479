#pragma once

#include "kit/NetworkZone.h"

#include <functional>
#include <memory>
#include <string>

namespace qoro
{

/// SOCKS 5 proxy (RFC 1928, RFC 1929) through which pages reach the network. It listens on 127.0.0.1, on a free port,
/// resolves names itself, and checks each address when it connects to it. Clients need the password, which is generated
/// for each proxy.
///
/// The proxy runs on its own threads, uses 64 KiB per connection, and accepts at most 64 connections.
class PageProxy
{
public:
    /// @param on_refusal receives each refused target ("nas.example:80, which is 192.168.1.7"), on a thread of the
    ///        proxy; not null
    explicit PageProxy(std::function<void(const std::string& where)> on_refusal);
    /// Closes every connection.
    ~PageProxy();
    PageProxy(const PageProxy&) = delete;
    PageProxy& operator=(const PageProxy&) = delete;

    /// "socks5://user:password@127.0.0.1:41234"; empty if the proxy cannot listen.
    std::string address() const;
    /// Sets the innermost zone that pages may reach; initially public. Closes connections that lead further inside.
    void set_reach(NetworkZone reach);

    /// Whether the system settings route web addresses through a proxy of the network, so that names are not resolved
    /// on this machine. Waits at most one second; then it assumes that they do.
    static bool system_has_proxy();

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace qoro
