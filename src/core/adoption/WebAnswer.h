#pragma once

#include <QByteArray>
#include <QFuture>
#include <QNetworkRequest>

#include <chrono>

class QNetworkAccessManager;

// One GET of the batch adoption's look-ups, reduced to what they judge: whether an HTTP answer
// arrived at all, its status and its body. Start it on the thread `network` lives on (it needs
// that thread's event loop); the future finishes there, and nothing blocks while it waits.
struct WebAnswer
{
    bool answered = false; // an HTTP status line arrived and the transfer completed
    int status = 0;
    QByteArray body;
};

// Sends `request` once with `timeout` as its limit of silence, under WebGuard's look-up limits. A
// refused, unreachable or silent host, a transfer cut short, a refused redirect and an answer over
// the limits give an answer with `answered` off.
QFuture<WebAnswer> getOnce(QNetworkAccessManager &network, QNetworkRequest request,
                           std::chrono::milliseconds timeout);
