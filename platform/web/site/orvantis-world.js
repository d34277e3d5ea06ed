// The world hall of fame in the page. The page may have a server when the
// server serves it (under /play/) or when ?server=URL names one, and asks
// it while the game starts: the game never waits for the answer. Every
// run is recorded from its start until the page knows that there is no
// server; with one, when a game ends the page offers beside the picture
// to send the run with a name, and shows the rank and a link to
// the entry, or the server's reason. ?watch=ID fetches that run from the
// server and plays it back in the canvas with its sound, with buttons for
// its pace and to restart it, and at its end shows its score and where it
// stands. Without a server the page offers none of it. The program
// (orvantis.js, app/web_world.cpp) tells of the games and hands the run
// over when asked.
"use strict";

var OrvantisWorld = (function () {
  const WATCHED = "/watch/run.rec";
  const RECORDING = "/recording/orvantis.rec";
  // The longest the page waits to learn of a server; the game goes on
  // meanwhile, recorded.
  const PROBE_MS = 15000;
  const NAME_KEY = "orvantis-world-name";

  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const watchId = /^[0-9]{1,18}$/.test(params.get("watch") || "") ? params.get("watch") : "";

  let server = "";        // the server's address, ending in "/"; empty: none known
  let asking = false;     // the page waits to learn whether there is a server
  let overUnoffered = false;  // a game ended while the page waited for the server
  let handed = null;      // resolves with the file of the run handed over
  let sentBest = -1;      // the best score sent from this run so far
  let typedName = "";     // the name typed into the game's own hall of fame
  let nameEdited = false; // the player changed the name field

  // What the page knows of the world hall of fame, for the page's tests.
  const status = {
    server: "", offered: false, sending: false, answer: "", entry: "", rank: 0,
    watch: watchId, watchReady: false, watchEnded: false, watchError: "", pace: 1, paused: false,
    stands: "",
  };

  // ---- The server ----
  // ?server=URL, or the server that serves the page under /play/.
  function candidate() {
    const given = params.get("server");
    if (given) {
      try {
        const url = new URL(given, location.href);
        if (url.protocol === "http:" || url.protocol === "https:")
          return url.href.endsWith("/") ? url.href : url.href + "/";
      } catch (error) { /* no address: no server */ }
      return "";
    }
    const at = location.pathname.lastIndexOf("/play/");
    return at < 0 ? "" : location.origin + location.pathname.slice(0, at + 1);
  }

  async function fetchWithin(url, options, ms) {
    const stop = new AbortController();
    const timer = setTimeout(() => stop.abort(), ms);
    try {
      return await fetch(url, { ...options, signal: stop.signal, cache: "no-store" });
    } finally {
      clearTimeout(timer);
    }
  }

  // A server of the world hall of fame answers its table.
  async function answersAsOne(base) {
    try {
      const answer = await fetchWithin(base + "api/v1/table?offset=0&limit=1", {}, PROBE_MS);
      if (!answer.ok) return false;
      const table = await answer.json();
      return Array.isArray(table.entries);
    } catch (error) {
      return false;
    }
  }

  // The server, asked as the program starts. A game that ended before it
  // answered is offered then; without one the run's recording goes.
  async function learnTheServer(base) {
    asking = true;
    const answered = await answersAsOne(base);
    asking = false;
    if (!answered) {
      overUnoffered = false;
      if (!Orvantis.recordsForThePlayer) {
        // The program's recorder goes on writing into the file it opened,
        // which no name leads to now: no run is kept for a server.
        try {
          FS.unlink(RECORDING);
        } catch (error) { /* not begun yet: it will not be */ }
      }
      return;
    }
    server = base;
    status.server = base;
    const table = $("world-table");
    table.href = base;
    table.hidden = false;
    if (overUnoffered) offer();
  }

  // Before the program starts. Only a run to watch holds the program back
  // until it is fetched.
  function prepare() {
    const base = candidate();
    if (!base) {
      if (watchId) fetchTheWatchedRun();
      return;
    }
    const learnt = learnTheServer(base);
    if (!watchId) return;
    addRunDependency("world");
    learnt.then(fetchTheWatchedRun).finally(() => removeRunDependency("world"));
  }

  // ---- Sending a run ----
  function show(part, shown) {
    $(part).hidden = !shown;
    $("world").hidden = ["world-offer", "world-answer", "world-watch"].every((id) => $(id).hidden);
    Orvantis.fit();
  }

  function rememberedName() {
    try {
      return localStorage.getItem(NAME_KEY) || "";
    } catch (error) {
      return "";
    }
  }

  function offer() {
    overUnoffered = false;
    status.offered = true;
    const field = $("world-name");
    if (!nameEdited) field.value = typedName || rememberedName();
    $("world-send").disabled = false;
    show("world-offer", true);
  }

  function answer(text, entry) {
    status.answer = text;
    const line = $("world-answer");
    line.textContent = text;
    if (entry) {
      const link = document.createElement("a");
      link.href = entry;
      link.textContent = "see its entry";
      link.id = "world-entry";
      line.append(" ", link);
    }
    show("world-answer", true);
  }

  // The run so far: the whole recording once the program has ended, else
  // the program's copy closed at its last intake.
  async function theRun() {
    if (Orvantis.status.ended) return FS.readFile(RECORDING);
    const path = await new Promise((resolve) => {
      handed = resolve;
      Orvantis.push({ kind: 7 });
    });
    return path ? FS.readFile(path) : null;
  }

  function reasonOf(reply, code) {
    return (reply && (reply.refused || reply.error)) || "it answered " + code;
  }

  async function send() {
    const name = $("world-name").value.trim();
    if (!name) {
      answer("A run is sent with a name: type one first.");
      return;
    }
    $("world-send").disabled = true;
    status.sending = true;
    answer("Sending the run\u2026");
    try {
      localStorage.setItem(NAME_KEY, name);
    } catch (error) { /* not kept */ }
    try {
      const run = await theRun();
      if (!run) {
        answer("The run cannot be sent: its recording is incomplete.");
        return;
      }
      const reply = await fetch(server + "api/v1/runs?name=" + encodeURIComponent(name), {
        method: "POST", body: run, headers: { "Content-Type": "application/octet-stream" },
      });
      let body = null;
      try {
        body = await reply.json();
      } catch (error) { /* no JSON */ }
      if ((reply.status === 201 || reply.status === 200) && body && body.rank && body.best) {
        sentBest = Math.max(sentBest, body.best.score);
        status.rank = body.rank;
        status.entry = new URL(body.url, server).href;
        show("world-offer", false);
        status.offered = false;
        answer((reply.status === 200 ? "This run was sent before: " : "") + "rank " + body.rank +
               " in the world hall of fame, " + body.best.score + " points at level " +
               body.best.level + ".", status.entry);
      } else {
        $("world-send").disabled = false;
        answer("The world hall of fame did not take the run: " + reasonOf(body, reply.status) + ".");
      }
    } catch (error) {
      $("world-send").disabled = false;
      answer("The world hall of fame could not be reached: the run was not sent.");
    } finally {
      status.sending = false;
      $("screen").focus();
    }
  }

  // ---- Watching a run ----
  async function fetchTheWatchedRun() {
    if (!server) {
      watchFailed("no server of the world hall of fame is known to fetch the run from");
      return;
    }
    try {
      const reply = await fetchWithin(server + "api/v1/runs/" + watchId + "/recording", {}, 30000);
      if (!reply.ok) {
        let body = null;
        try {
          body = await reply.json();
        } catch (error) { /* no JSON */ }
        watchFailed(reasonOf(body, reply.status));
        return;
      }
      const bytes = new Uint8Array(await reply.arrayBuffer());
      FS.mkdirTree("/watch");
      FS.writeFile(WATCHED, bytes);
      status.watchReady = true;
    } catch (error) {
      watchFailed("the server could not be reached");
    }
  }

  function watchFailed(why) {
    status.watchError = why;
    $("world-watching").textContent = "Run " + watchId + " cannot be watched: " + why + ".";
    show("world-watch", true);
  }

  // The pace keys, as the keyboard gives them to the replay.
  function paceKey(code, key) {
    Orvantis.push({ kind: 1, code, key, chord: false });
    Orvantis.push({ kind: 2, code, key, chord: false });
  }

  function showPace() {
    for (const button of document.querySelectorAll("#world-watch [data-pace]")) {
      const pace = button.dataset.pace;
      button.setAttribute("aria-pressed",
                          String(pace === "pause" ? status.paused : !status.paused && +pace === status.pace));
    }
  }

  // The replay's pace follows its keys, from the buttons or the keyboard.
  function notePace(code) {
    if (code === "Space" || code === "KeyP") status.paused = !status.paused;
    else if (code === "Digit1" || code === "Digit2" || code === "Digit4") {
      status.pace = +code.slice(5);
      status.paused = false;
    } else return;
    showPace();
  }

  function restart() {
    if (Orvantis.status.ended || status.watchEnded) {
      status.watchEnded = false;
      status.stands = "";
      status.pace = 1;
      status.paused = false;
      showPace();
      $("world-stands").hidden = true;
      Orvantis.playAgain();
    } else {
      location.reload();
    }
  }

  async function tellWhereItStands() {
    try {
      const reply = await fetchWithin(server + "api/v1/runs/" + watchId, {}, 30000);
      const run = await reply.json();
      if (!reply.ok || !run.best) throw new Error(reasonOf(run, reply.status));
      status.stands = run.name + ": " + run.best.score + " points at level " + run.best.level +
                      ", rank " + run.rank + " of the world table.";
    } catch (error) {
      status.stands = "Where the run stands cannot be told now.";
    }
    const line = $("world-stands");
    line.textContent = status.stands;
    line.hidden = false;
    Orvantis.fit();
  }

  function setUpWatching() {
    document.body.classList.add("watching");
    $("record-option").hidden = true;
    for (const part of document.querySelectorAll(".touch")) part.hidden = true;
    $("world-watching").textContent = "Watching run " + watchId + " of the world hall of fame.";
    show("world-watch", true);
    const keys = { pause: ["KeyP", "p"], 1: ["Digit1", "1"], 2: ["Digit2", "2"], 4: ["Digit4", "4"] };
    for (const button of document.querySelectorAll("#world-watch [data-pace]")) {
      button.addEventListener("click", (e) => {
        e.currentTarget.blur();
        const [code, key] = keys[button.dataset.pace];
        notePace(code);
        paceKey(code, key);
      });
    }
    window.addEventListener("keydown", (e) => {
      if (!e.repeat && !/^(INPUT|BUTTON|A)$/.test(e.target.tagName)) notePace(e.code);
    }, true);
    $("world-restart").addEventListener("click", restart);
    showPace();
  }

  function setUp() {
    $("world-send").addEventListener("click", send);
    $("world-name").addEventListener("input", () => { nameEdited = true; });
    $("world-name").addEventListener("keydown", (e) => {
      if (e.key === "Enter") send();
    });
    if (watchId) setUpWatching();
  }

  setUp();

  return {
    status,
    prepare,
    // ---- Called by the page ----
    // A run begins: it is recorded when a server is known or still asked
    // (and it is no run being watched).
    recording() {
      sentBest = -1;
      typedName = "";
      nameEdited = false;
      overUnoffered = false;
      status.offered = false;
      show("world-offer", false);
      return (!!server || asking) && !watchId;
    },
    // ---- Called by the program ----
    watchAsked: () => (watchId && status.watchReady ? WATCHED : ""),
    gameStarted() {
      if (status.sending) return;
      show("world-offer", false);
      status.offered = false;
      overUnoffered = false;
    },
    gameOver(score, level) {
      if (watchId || score <= sentBest) return;
      if (server) offer();
      else if (asking) overUnoffered = true;
    },
    nameEntered(name) {
      typedName = name;
      if (status.offered && !nameEdited) $("world-name").value = name;
    },
    runHanded(path) {
      if (!handed) return;
      const taken = handed;
      handed = null;
      taken(path);
    },
    watchEnded(ended, why) {
      if (!ended) {
        watchFailed(why);
        return;
      }
      status.watchEnded = true;
      tellWhereItStands();
    },
  };
})();
