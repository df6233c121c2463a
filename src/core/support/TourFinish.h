#pragma once

class Defaults;
class Library;

// Ends the guided tour for every window at once: the tour's keys go to "finished" and the demo
// rows leave the download log. Every window that offers a way out of the tour's last stops calls
// this one function and then does its own part (closing itself, showing a banner). Skipping is
// another way out: it marks the tour finished and shows the skip hint, and does not come here.
void finishTour(Defaults &defaults, Library &library);
