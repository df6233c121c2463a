#pragma once

#include <QUrl>

class MediaPlayer;
class QObject;
class QString;
class QWidget;

// The media framework (the preview's player and video, the bundled sounds) sits in a module of
// its own, loaded the first time any of it is asked for: linked into the program, the framework
// and its audio libraries would be loaded and relocated at every start, for a player that most
// starts never show. Where the module cannot be loaded, players and video views are not made,
// sounds stay silent, and the reason is logged once. Thread-safe; what is made belongs to the GUI
// thread.
namespace MediaModule {

// A player of the local file at `path`, a child of `parent`; null without the module.
MediaPlayer *createPlayer(const QString &path, QObject *parent);
// A view that shows a player's picture, fitted with its aspect kept; null without the module.
QWidget *createVideoView(QWidget *parent);
// A short sound that plays `source` (a WAV file), a child of `parent`; null without the module.
QObject *createSound(const QUrl &source, QObject *parent);
// Plays a sound made by createSound().
void playSound(QObject *sound);
// Loads the module and lets the framework load its back end and scan its plug-ins (seconds on a
// first launch), so that the first player does not wait for them. Any thread.
void warmUp();

} // namespace MediaModule

// What the module exports, through the one unmangled function named below.
struct MediaModuleFunctions
{
    MediaPlayer *(*createPlayer)(const QString &path, QObject *parent);
    QWidget *(*createVideoView)(QWidget *parent);
    QObject *(*createSound)(const QUrl &source, QObject *parent);
    void (*playSound)(QObject *sound);
    void (*warmUp)();
};
inline constexpr char mediaModuleSymbol[] = "corvantis_media_functions";
