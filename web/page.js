// The page around the app: loading with a progress bar, the touch that starts it, one running
// copy across the browser's windows, the progress folder on IndexedDB with a journal that keeps
// each save from the frame it was made in, the way back to the start after quitting, and the
// offline copy (sw.js).
//
// The page's address chooses the options a developer or a test needs:
//   ?script=NAME   runs scripts/NAME (a play script) and ends with it
//   &trace=1       writes the trace to the console      &seed=N   seeds the random source
//   &seconds=S     ends after S seconds
//   &stale=S       a window that holds the progress and gives no sign of life for S seconds
//                  (180 by default) is taken to hang, and a waiting window takes over
(function () {
  'use strict';
  var build = window.ppBuild || { files: {} };
  var query = new URLSearchParams(location.search);
  var el = function (id) { return document.getElementById(id); };
  var startEl = el('start');
  var scriptName = query.get('script');
  var scriptText = null, dataReady = false, started = false, ended = false;
  window.ppOutput = [];
  window.ppExit = null;
  window.ppReady = false;
  window.ppTimes = { load: performance.now() };
  window.ppLock = 'asking';

  // --- what the child sees ------------------------------------------------------------------
  function show(state) {  // loading, ready, failed
    startEl.dataset.state = state;
  }
  function progress(fraction) {
    var f = Math.max(0, Math.min(1, fraction));
    el('fill').style.width = (f * 100).toFixed(1) + '%';
    el('runner').style.left = (f * 100).toFixed(1) + '%';
    el('bar').setAttribute('aria-valuenow', String(Math.round(f * 100)));
  }
  function fail(why) {
    console.warn('pinyin-pets page: ' + why);
    show('failed');
  }
  function ready() {
    if (!dataReady || window.ppLock !== 'held' || (scriptName && scriptText === null)) return;
    progress(1);
    show('ready');
    window.ppReady = true;
    registerOfflineCopy();
  }

  // --- one running copy: a Web Lock held while the app may touch the progress ---------------
  // The lock goes with the window that holds it, also when that window crashes. A window that
  // hangs keeps it; it writes the time to localStorage while it lives, and a waiting window in
  // front of a child takes the lock over once that time is too old.
  var LOCK = 'pinyin-pets-progress';
  var ALIVE = 'pinyin-pets-alive';
  // Hidden windows may run their timers only once a minute. The beat is written every second
  // (a hidden window's timers run at most that often anyway), whatever a window takes as
  // stale, so that windows with other stale times never take each other for hung.
  var STALE_MS = /^[0-9]+$/.test(query.get('stale') || '') ? Math.max(1, Number(query.get('stale'))) * 1000 : 180000;
  var BEAT_MS = Math.min(1000, STALE_MS / 3);
  var releaseLock = null;
  var lockHeld = new Promise(function (resolve) {
    function held() {
      window.ppLock = 'held';
      el('busy').hidden = true;
      var beat = function () { try { localStorage.setItem(ALIVE, String(Date.now())); } catch (e) {} };
      beat();
      var timer = setInterval(beat, BEAT_MS);
      document.addEventListener('visibilitychange', beat);
      resolve();
      return new Promise(function (r) {
        releaseLock = function () { clearInterval(timer); document.removeEventListener('visibilitychange', beat); r(); };
      });
    }
    function lost(e) {
      if (window.ppLock !== 'held' || ended) return;
      // Another window took the progress over: this one stops writing and waits again.
      window.ppLock = 'lost';
      console.info('pinyin-pets page: another window took the progress over (' + e + ')');
      el('busy').hidden = false;
      location.reload();
    }
    if (!navigator.locks) {  // no Web Locks: nothing to hold, one window is trusted to be alone
      window.ppLock = 'held';
      resolve();
      return;
    }
    navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
      return lock ? held() : 'busy';
    }).then(function (result) {
      if (result !== 'busy') return;
      window.ppLock = 'busy';
      el('busy').hidden = false;
      var waiting = new AbortController();
      var check = setInterval(function () {
        var alive = Number(localStorage.getItem(ALIVE) || 0);
        if (document.visibilityState !== 'visible' || Date.now() - alive < STALE_MS) return;
        clearInterval(check);
        waiting.abort();
        navigator.locks.request(LOCK, { steal: true }, held).catch(lost);
      }, Math.min(5000, STALE_MS / 3));
      // Its promise fails when the wait is given up for the steal above (nothing was held),
      // and when the lock it got is later stolen by another window (that one has it now).
      var granted = false;
      navigator.locks.request(LOCK, { signal: waiting.signal }, function (lock) {
        granted = true;
        clearInterval(check);
        return held();
      }).catch(function (e) { if (granted) lost(e); });
    }, lost).catch(lost);
  });

  // --- the progress folder: IndexedDB, with a journal in localStorage -----------------------
  // IndexedDB takes a few tens of milliseconds to commit, and a window killed meanwhile loses
  // the save. So each flush of the folder first writes what changed since IndexedDB last
  // committed to localStorage, at once and in the same frame, and lets the app go on; the
  // IndexedDB commit follows, and the journal is dropped once a commit holds everything in it.
  // At start the journal, when there is one, is laid over what IndexedDB holds.
  var JOURNAL = 'pinyin-pets-journal';
  var JOURNAL_LIMIT = 2 * 1024 * 1024;  // bytes of file contents; beyond it the frame waits
  var committed = {};  // path -> mtime of what IndexedDB holds
  var journals = 0;
  var writes = Promise.resolve();
  var nextWrite = null;

  function walk(root) {
    var out = {};
    var todo = [root];
    while (todo.length) {
      var dir = todo.pop();
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var st = FS.stat(path);
        var isDir = FS.isDir(st.mode);
        out[path] = { mtime: st.mtime.getTime(), dir: isDir, mode: st.mode };
        if (isDir) todo.push(path);
      });
    }
    return out;
  }
  function toBase64(bytes) {
    var bin = '';
    for (var i = 0; i < bytes.length; i += 8192) bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(bin);
  }
  function fromBase64(text) {
    var bin = atob(text);
    var bytes = new Uint8Array(bin.length);
    for (var i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
    return bytes;
  }
  function writeJournal(root) {
    var now = walk(root);
    var present = {}, data = {}, size = 0, changed = false;
    for (var path in now) {
      present[path] = now[path].dir ? -1 : now[path].mtime;
      if (committed[path] === now[path].mtime) continue;
      changed = true;
      if (now[path].dir) continue;
      var bytes = FS.readFile(path);
      size += bytes.length;
      if (size > JOURNAL_LIMIT) return false;
      data[path] = toBase64(bytes);
    }
    for (path in committed) if (!(path in now)) changed = true;
    if (!changed) return true;
    try {
      localStorage.setItem(JOURNAL, JSON.stringify({ present: present, data: data }));
    } catch (e) {
      return false;
    }
    ++journals;
    return true;
  }
  function replayJournal(root) {
    var text = localStorage.getItem(JOURNAL);
    if (!text) return false;
    var j;
    try { j = JSON.parse(text); } catch (e) { return false; }
    if (!j || typeof j.present !== 'object' || typeof j.data !== 'object') return false;
    var now = walk(root);
    Object.keys(now).sort().reverse().forEach(function (path) {
      if (path in j.present) return;
      if (now[path].dir) { try { FS.rmdir(path); } catch (e) {} } else FS.unlink(path);
    });
    Object.keys(j.present).sort().forEach(function (path) {
      if (path.indexOf(root + '/') !== 0) return;
      if (j.present[path] === -1) {
        FS.mkdirTree(path);
      } else if (typeof j.data[path] === 'string') {
        FS.mkdirTree(path.replace(/\/[^/]*$/, ''));
        FS.writeFile(path, fromBase64(j.data[path]));
        FS.utime(path, j.present[path], j.present[path]);
      }
    });
    return true;
  }
  // A commit to IndexedDB after those already asked for; asks made while one waits share it.
  function commit(mount, realSyncfs) {
    if (nextWrite) return nextWrite;
    var mine = writes.then(function () {
      nextWrite = null;
      var snapshot = walk(mount.mountpoint);
      var before = journals;
      return new Promise(function (resolve) {
        realSyncfs(mount, false, function (err) {
          if (err) {
            console.info('pinyin-pets page: the progress could not be written to IndexedDB: ' + err);
          } else {
            committed = {};
            for (var p in snapshot) committed[p] = snapshot[p].mtime;
            if (journals === before) localStorage.removeItem(JOURNAL);
          }
          resolve(err);
        });
      });
    });
    nextWrite = mine;
    writes = mine;
    return mine;
  }
  window.ppFlush = function () { return writes; };

  function mountProgress() {
    ENV.XDG_DATA_HOME = '/data';
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    var realSyncfs = IDBFS.syncfs;
    IDBFS.syncfs = function (mount, populate, callback) {
      if (populate) return realSyncfs(mount, populate, callback);
      if (window.ppLock !== 'held') {
        callback(new Error('another window holds the progress'));
        return;
      }
      var kept = writeJournal(mount.mountpoint);
      var done = commit(mount, realSyncfs);
      if (kept) callback(null);
      else done.then(function (err) { callback(err || null); });
    };
    addRunDependency('pp-data');
    lockHeld.then(function () {
      realSyncfs(FS.lookupPath('/data').node.mount, true, function (err) {
        if (err) console.info('pinyin-pets page: stored progress could not be read: ' + err);
        var mount = FS.lookupPath('/data').node.mount;
        var now = walk('/data');
        committed = {};
        for (var p in now) committed[p] = now[p].mtime;
        if (replayJournal('/data')) commit(mount, realSyncfs);
        removeRunDependency('pp-data');
      });
    });
  }

  // --- loading: the data and the program, with the bar following both ----------------------
  var loaded = {}, files = {};
  function fetchWithProgress(name) {
    var expected = (build.files[name] || 0) || 1;
    return fetch(name).then(function (r) {
      if (!r.ok) throw new Error(name + ': ' + r.status);
      if (!r.body || !r.body.getReader) return r.arrayBuffer();
      var reader = r.body.getReader(), parts = [], got = 0;
      return (function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var all = new Uint8Array(got), at = 0;
            parts.forEach(function (p) { all.set(p, at); at += p.length; });
            return all.buffer;
          }
          parts.push(step.value);
          got += step.value.length;
          loaded[name] = Math.min(got, expected);
          var total = 0, have = 0;
          for (var n in build.files) { total += build.files[n]; have += loaded[n] || 0; }
          if (total) progress(have / total);
          return pump();
        });
      })();
    });
  }

  var Module = window.Module = {
    canvas: el('canvas'),
    arguments: [],
    noInitialRun: true,
    print: function (text) { window.ppOutput.push(text); console.log(text); },
    // The app's log lines are for a developer: the console's info level.
    printErr: function (text) {
      if (/^pinyin-pets: /.test(text)) console.info(text);
      else console.warn(text);
    },
    setStatus: function () {},
    onExit: function (code) {
      window.ppExit = code;
      ended = true;
      // The last writes are done first; then the lock goes, and after quitting the page
      // starts over at its touch-to-start screen.
      writes.then(function () {
        if (releaseLock) releaseLock();
        if (Module.ppQuit) location.reload();
      });
    },
    onAbort: function (what) { window.ppExit = 'abort: ' + what; ended = true; fail('the app stopped: ' + what); },
    preRun: [mountProgress],
    onRuntimeInitialized: function () { dataReady = true; ready(); },
    instantiateWasm: function (imports, receive) {
      files['pinyin-pets.wasm'].then(function (bytes) {
        return WebAssembly.instantiate(bytes, imports);
      }).then(function (result) {
        receive(result.instance, result.module);
      }, function (e) { fail('the program could not start: ' + e); });
      return {};
    },
    getPreloadedPackage: function (name) { return files.data; },
  };

  // --- the microphone ------------------------------------------------------------------------
  // Opened when the app listens (engine/WebPage). The browser's user is asked only when the app
  // says someone is there to answer (a parent turning listening on); otherwise only a
  // microphone this page was allowed before is opened, and nobody is asked. What it hears is
  // kept here, at the rate the app asked for, only until the app's next frame takes it.
  var MIC_KEEP = 8;  // seconds at most, as the app's own ring holds
  var mic = Module.ppMicrophone = {
    state: 'closed',  // closed, waiting (for the browser's answer), open, refused
    // Why it was refused: 1 by the browser or its user, 2 no microphone, 3 not allowed
    // before and nobody asked, 4 the browser has no microphone input.
    reason: 0,
    queue: [],
    queued: 0,
    heard: 0,  // samples delivered since the page loaded (the test looks at them)
    taken: 0,  // of those, samples the app took
    run: 0,    // the opening that answers belong to
  };
  mic.open = function (rate, mayAsk) {
    mic.close();
    var run = mic.run;
    mic.state = 'waiting';
    var refuse = function (reason) {
      if (run !== mic.run) return;
      mic.state = 'refused';
      mic.reason = reason;
    };
    var media = navigator.mediaDevices;
    if (!media || !media.getUserMedia) { refuse(4); return; }
    var ask = function () {
      media.getUserMedia({ audio: true, video: false }).then(function (stream) {
        if (run !== mic.run) { stream.getTracks().forEach(function (t) { t.stop(); }); return; }
        listenTo(stream, rate, run);
      }, function (e) {
        refuse(e && e.name === 'NotFoundError' ? 2 : 1);
      });
    };
    if (mayAsk) { ask(); return; }
    if (!navigator.permissions || !navigator.permissions.query) { refuse(3); return; }
    navigator.permissions.query({ name: 'microphone' }).then(function (p) {
      if (p.state === 'granted') ask();
      else refuse(3);
    }, function () { refuse(3); });
  };
  function listenTo(stream, rate, run) {
    var sdl = Module.SDL2 || {};
    var Context = window.AudioContext || window.webkitAudioContext;
    var ctx = sdl.audioContext || mic.context || (mic.context = new Context());
    if (ctx.state === 'suspended' && ctx.resume) ctx.resume().catch(function () {});
    var source = ctx.createMediaStreamSource(stream);
    var node = ctx.createScriptProcessor(4096, 1, 1);
    // Each sample at `rate` is the mean of the samples of the context's rate it stands for.
    var step = ctx.sampleRate / rate, phase = 0, sum = 0, count = 0;
    node.onaudioprocess = function (ev) {
      ev.outputBuffer.getChannelData(0).fill(0);
      if (run !== mic.run) return;
      var input = ev.inputBuffer.getChannelData(0);
      var out = new Float32Array(Math.ceil(input.length / step) + 2), n = 0;
      for (var i = 0; i < input.length; ++i) {
        sum += input[i];
        ++count;
        phase += 1;
        var v = sum / count;
        while (phase >= step && n < out.length) { out[n++] = v; phase -= step; sum = 0; count = 0; }
      }
      if (!n) return;
      mic.queue.push(out.subarray(0, n));
      mic.queued += n;
      mic.heard += n;
      while (mic.queued > MIC_KEEP * rate) mic.queued -= mic.queue.shift().length;
    };
    source.connect(node);
    node.connect(ctx.destination);
    mic.stream = stream;
    mic.nodes = [source, node];
    mic.state = 'open';
  }
  // Up to `max` samples, oldest first, gone from here once taken.
  mic.take = function (max) {
    var out = new Float32Array(Math.min(max, mic.queued)), n = 0;
    while (n < out.length) {
      var head = mic.queue[0], k = Math.min(head.length, out.length - n);
      out.set(head.subarray(0, k), n);
      n += k;
      if (k === head.length) mic.queue.shift();
      else mic.queue[0] = head.subarray(k);
    }
    mic.queued -= n;
    mic.taken += n;
    return out;
  };
  mic.close = function () {
    ++mic.run;
    (mic.nodes || []).forEach(function (x) { try { x.disconnect(); } catch (e) {} });
    if (mic.stream) mic.stream.getTracks().forEach(function (t) { t.stop(); });
    mic.nodes = mic.stream = null;
    mic.queue = [];
    mic.queued = 0;
    mic.state = 'closed';
  };

  files['pinyin-pets.wasm'] = fetchWithProgress('pinyin-pets.wasm');
  fetchWithProgress('pinyin-pets.data').then(function (data) {
    files.data = data;
    var s = document.createElement('script');
    s.src = 'pinyin-pets.js';
    s.onerror = function () { fail('pinyin-pets.js could not be loaded'); };
    document.body.appendChild(s);
  }, function (e) { fail('the data could not be loaded: ' + e); });

  if (scriptName) {
    if (!/^[A-Za-z0-9_.-]+$/.test(scriptName)) {
      fail('unknown script name');
    } else {
      fetch('scripts/' + scriptName).then(function (r) {
        if (!r.ok) throw new Error(r.status);
        return r.text();
      }).then(function (t) { scriptText = t; ready(); })
        .catch(function (e) { fail('script not found: ' + e); });
    }
  }

  // --- storage the browser keeps ------------------------------------------------------------
  if (navigator.storage && navigator.storage.persisted) {
    navigator.storage.persisted().then(function (kept) { Module.ppStorageKept = kept; }, function () {});
  }
  function askToKeepStorage() {
    if (!navigator.storage || !navigator.storage.persist || Module.ppStorageKept === true) return;
    navigator.storage.persist().then(function (kept) { Module.ppStorageKept = kept; }, function () {});
  }

  // --- the offline copy ---------------------------------------------------------------------
  // Registered once the app is loaded (its files are then in the browser's cache, so the
  // worker's copies cost no second download). A newer build's worker waits until a page that
  // has not started the app lets it take over, and that page loads again from the new copy.
  var registered = false;
  function registerOfflineCopy() {
    if (registered || !('serviceWorker' in navigator)) return;
    registered = true;
    var hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (hadController && !started) location.reload();
    });
    navigator.serviceWorker.register('sw.js').then(function (reg) {
      var offer = function (worker) {
        if (!worker || started) return;
        worker.postMessage('take-over');
      };
      var watch = function (w) {
        if (!w) return;
        w.addEventListener('statechange', function () { if (w.state === 'installed' && hadController) offer(w); });
      };
      if (reg.waiting) offer(reg.waiting);
      // The page's own load may have begun the check for a newer build before this runs: a
      // worker already installing is watched too, not only the ones found from now on.
      watch(reg.installing);
      reg.addEventListener('updatefound', function () { watch(reg.installing); });
    }, function (e) { console.info('pinyin-pets page: no offline copy: ' + e); });
  }

  // --- the touch that starts the app --------------------------------------------------------
  function start(ev) {
    if (ev) ev.preventDefault();
    if (startEl.dataset.state === 'failed') { location.reload(); return; }
    if (started || !window.ppReady) return;
    started = true;
    startEl.style.display = 'none';
    askToKeepStorage();
    var args = [];
    if (scriptName) {
      FS.writeFile('/tmp/' + scriptName, scriptText);
      args.push('--script', '/tmp/' + scriptName);
    }
    if (query.get('trace') === '1') args.push('--trace');
    var seed = query.get('seed');
    if (seed && /^[0-9]+$/.test(seed)) args.push('--seed', seed);
    var seconds = query.get('seconds');
    if (seconds && /^[0-9.]+$/.test(seconds)) args.push('--seconds', seconds);
    window.ppTimes.start = performance.now();
    el('canvas').focus();
    Module.callMain(args);
  }
  startEl.addEventListener('pointerup', start);
  startEl.addEventListener('touchend', start);
  startEl.addEventListener('keydown', start);
})();
