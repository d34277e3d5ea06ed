// The player's files in the browser's storage (IndexedDB): read into the
// player's folder before the program starts, and each file the program
// writes kept on its own, in one step, once the program has put it in
// place. Several tabs of the page share the store: a tab stores only the
// files its program wrote, never removes one it lacks, merges the hall of
// fame with what another tab stored meanwhile, and tells the other tabs of
// each file it stored, so that they read it again.
"use strict";

var OrvantisStore = (function () {
  // The database and layout that Emscripten's IDBFS gave the player's
  // folder, so that what earlier versions of the page kept stays the
  // player's: a database named after the folder, one entry a path.
  const VERSION = 21;
  const FILES = "FILE_DATA";
  const FILE_MODE = 0o100666;
  const TABLE = "highscre.dat";
  // The new file of a save that never finished, as the file store names
  // it: earlier versions of the page could leave them in the store.
  const LEFTOVER = /^[A-Za-z0-9._-]+\.orvantis-[1-9][0-9]{0,9}-[1-9][0-9]{0,9}\.tmp$/;

  let folder = "";
  let database = null;
  let channel = null;
  // Per file, the bytes this tab last knew to be stored: what it read at
  // the start, stored itself, or was told another tab stored.
  const known = new Map();
  // Per file written by the program and not yet stored, how many writes.
  const unsaved = new Map();
  let saving = 0;
  let merge = null;  // (known or null, ours, stored) => the table to store
  let listener = { stored() {}, failed() {} };

  const status = { state: "pending", stored: 0, failed: 0, error: "", removed: [], merged: 0,
                   refreshed: 0 };

  const keyOf = (name) => folder + "/" + name;
  const pathOf = keyOf;

  function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }

  function isFile(entry) {
    return entry && entry.contents instanceof Uint8Array && (entry.mode & 0o170000) === 0o100000;
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) throw new Error("this browser has no IndexedDB");
      const opening = indexedDB.open(folder, VERSION);
      opening.onupgradeneeded = () => {
        const db = opening.result;
        if (!db.objectStoreNames.contains(FILES))
          db.createObjectStore(FILES).createIndex("timestamp", "timestamp", { unique: false });
      };
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = () => reject(opening.error);
      opening.onblocked = () => reject(new Error("the store is held by an older page"));
    });
  }

  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = () => resolve();
      transaction.onabort = transaction.onerror = () =>
        reject(transaction.error || new Error("the store refused the transaction"));
    });
  }

  // Puts every stored file of the folder into it; leftovers of unfinished
  // saves are removed from the store instead.
  async function load(path, handlers) {
    folder = path;
    listener = handlers || listener;
    database = await openDatabase();
    const reading = database.transaction(FILES, "readonly");
    const leftovers = [];
    reading.objectStore(FILES).openCursor().onsuccess = (e) => {
      const cursor = e.target.result;
      if (!cursor) return;
      const key = String(cursor.key);
      const name = key.startsWith(folder + "/") ? key.slice(folder.length + 1) : "";
      if (name && !name.includes("/")) {
        if (LEFTOVER.test(name)) leftovers.push(key);
        else if (isFile(cursor.value)) {
          FS.writeFile(pathOf(name), cursor.value.contents);
          known.set(name, cursor.value.contents);
        }
      }
      cursor.continue();
    };
    await finished(reading);
    if (leftovers.length) await removeLeftovers(leftovers);
    if (window.BroadcastChannel) {
      channel = new BroadcastChannel("orvantis-store:" + folder);
      channel.onmessage = (e) => told(e.data || {});
    }
    status.state = "ok";
  }

  // No page of this version writes such an entry (a file reaches the store
  // only whole, in one step), so removing one can harm no other tab.
  async function removeLeftovers(keys) {
    const removing = database.transaction(FILES, "readwrite");
    const files = removing.objectStore(FILES);
    for (const key of keys) files.delete(key);
    await finished(removing);
    status.removed = keys.map((key) => key.slice(folder.length + 1)).sort();
    console.log("orvantis: removed the leftovers of unfinished saves: " + status.removed.join(" "));
  }

  // Another tab stored or removed a file: the folder follows, unless this
  // tab's program wrote the file since (its save merges then).
  function told(news) {
    if (typeof news.stored === "string") refresh(news.stored);
    if (typeof news.removed === "string" && !unsaved.has(news.removed)) {
      known.delete(news.removed);
      try { FS.unlink(pathOf(news.removed)); } catch (error) { /* not in the folder */ }
    }
  }

  function refresh(name) {
    if (!database || typeof name !== "string" || unsaved.has(name)) return;
    const reading = database.transaction(FILES, "readonly");
    const getting = reading.objectStore(FILES).get(keyOf(name));
    getting.onsuccess = () => {
      const entry = getting.result;
      if (!isFile(entry) || unsaved.has(name)) return;
      FS.writeFile(pathOf(name), entry.contents);
      known.set(name, entry.contents);
      status.refreshed++;
    };
  }

  // The program put `name` in place in the folder: it goes into the store.
  function written(name) {
    unsaved.set(name, (unsaved.get(name) || 0) + 1);
    save();
  }

  // Stores every file written and not yet stored, each in a transaction of
  // its own. A refused one stays to be stored with the next save.
  function save() {
    if (!database) return;
    for (const [name, writes] of unsaved) storeOne(name, writes);
  }

  function storeOne(name, writes) {
    let ours;
    try {
      ours = FS.readFile(pathOf(name));
    } catch (error) {
      unsaved.delete(name);  // gone from the folder: nothing to keep
      return;
    }
    let bytes = ours;
    saving++;
    let storing;
    try {
      storing = database.transaction(FILES, "readwrite");
      const files = storing.objectStore(FILES);
      const getting = files.get(keyOf(name));
      getting.onsuccess = () => {
        const stored = getting.result;
        if (name === TABLE && merge && isFile(stored) && !same(stored.contents, known.get(name))) {
          bytes = merge(known.get(name) || null, ours, stored.contents);
          status.merged++;
        }
        files.put({ timestamp: new Date(), mode: FILE_MODE, contents: bytes }, keyOf(name));
      };
    } catch (error) {
      saving--;
      failed(name, error);
      return;
    }
    finished(storing).then(() => {
      saving--;
      known.set(name, bytes);
      const left = (unsaved.get(name) || 0) - writes;
      if (left > 0) {
        unsaved.set(name, left);  // written again meanwhile: stored with the next save
      } else {
        unsaved.delete(name);
        if (bytes !== ours) FS.writeFile(pathOf(name), bytes);
      }
      status.stored++;
      if (channel) channel.postMessage({ stored: name });
      listener.stored(name);
    }, (error) => {
      saving--;
      failed(name, error);
    });
  }

  function failed(name, error) {
    status.failed++;
    status.error = (error && (error.name || error.message)) || String(error);
    console.warn("orvantis: " + name + " could not be kept: " + status.error);
    listener.failed(name, error);
  }

  // Removes `name` from the store and the folder (the player asked for it).
  async function remove(name) {
    const removing = database.transaction(FILES, "readwrite");
    removing.objectStore(FILES).delete(keyOf(name));
    await finished(removing);
    known.delete(name);
    unsaved.delete(name);
    try { FS.unlink(pathOf(name)); } catch (error) { /* not in the folder */ }
    if (channel) channel.postMessage({ removed: name });
  }

  return {
    status,
    load,
    written,
    remove,
    useMerge(fn) { merge = fn; },
    busy: () => saving > 0 || unsaved.size > 0,
    unsaved: () => [...unsaved.keys()],
  };
})();
