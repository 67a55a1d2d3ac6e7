#pragma once

// Asio and Beast as this project uses them. <utility> comes first: Asio 1.74's awaitable.hpp uses
// std::exchange without including it, which GCC 12 in C++20 mode does not forgive.
#include <utility>
// Beast's parser reads a boost::optional that GCC 12 under the sanitizers wrongly takes for
// uninitialised (-Wmaybe-uninitialized); the warning is silenced for these headers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// clang-format off
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
// clang-format on
#pragma GCC diagnostic pop
