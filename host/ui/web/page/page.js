// The page around desktrio: draws the framebuffer the program hands over on the canvas at a
// whole-number scale, queues the mouse, the keys and pasted texts for it, puts what it copies
// on the browser's clipboard, sounds the bell, tells of the alarm, puts files on drive C: and
// shows printer 0's output. desktrio.js (emscripten) reads Module.desktrio.
"use strict";

var Module = (function () {
  const canvas = document.getElementById("screen");
  const ctx = canvas.getContext("2d");
  const state = document.getElementById("state");
  const paper = document.getElementById("paper");
  const driveList = document.getElementById("drive-files");
  const queue = [];
  let scale = 1;
  let audio = null;
  let printed = [];  // every byte printer 0 took, in chunks
  let printedSize = 0;
  let paperDue = false;
  let started = false;

  // The desktop at the largest whole-number scale that fits beside the printer panel.
  function fit() {
    const room = Math.max(240, Math.min(400, window.innerWidth * 0.25));
    const w = window.innerWidth - room - 36;
    const h = window.innerHeight - 90;
    scale = Math.max(1, Math.floor(Math.min(w / canvas.width, h / canvas.height)));
    canvas.style.width = canvas.width * scale + "px";
    canvas.style.height = canvas.height * scale + "px";
    placeMarker();
  }

  // The keyboard pointer (F9): its character cell shown in reverse over the canvas, at
  // keyPointer (framebuffer pixels), null while it is off.
  let keyPointer = null;
  const marker = document.createElement("div");
  marker.id = "key-pointer";
  marker.hidden = true;
  document.body.appendChild(marker);
  function placeMarker() {
    marker.hidden = keyPointer === null;
    if (keyPointer === null) return;
    const r = canvas.getBoundingClientRect();
    const k = r.width / canvas.width;
    marker.style.left = r.left + window.scrollX + Math.floor(keyPointer.x / 8) * 8 * k + "px";
    marker.style.top = r.top + window.scrollY + Math.floor(keyPointer.y / 16) * 16 * k + "px";
    marker.style.width = 8 * k + "px";
    marker.style.height = 16 * k + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  function push(event) {
    queue.push(event);
    if (desktrio.wake) desktrio.wake();
  }

  // The pointer in framebuffer pixels.
  function at(e) {
    const r = canvas.getBoundingClientRect();
    return {
      x: Math.floor(((e.clientX - r.left) * canvas.width) / r.width),
      y: Math.floor(((e.clientY - r.top) * canvas.height) / r.height),
    };
  }
  let buttonDown = false;
  canvas.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    canvas.focus();
    buttonDown = true;
    push({ kind: 2, ...at(e) });
  });
  window.addEventListener("mouseup", (e) => {
    if (e.button !== 0 || !buttonDown) return;
    buttonDown = false;
    push({ kind: 3, ...at(e) });
  });
  window.addEventListener("mousemove", (e) => {
    if (!started) return;
    if (!buttonDown && e.target !== canvas) return;
    push({ kind: 1, ...at(e) });
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // Keys go to the desktop while the canvas has the focus, and the browser does nothing
  // else with them. Ctrl+C and Ctrl+V are the browser's copy and paste: Ctrl+C goes to the
  // desktop, which copies, and the copy event that follows puts the copied text on the
  // clipboard; Ctrl+V is left to the browser, whose paste event brings the clipboard's text.
  // Their defaults are stopped there (see copy and paste below).
  let copyKey = false;  // the desktop takes Ctrl+C now: a copy event follows
  let copyAsked = false;  // Ctrl+C went to the desktop, and the copy event has yet to come
  let copyDue = null;  // the text the desktop copied, for that copy event
  canvas.addEventListener("keydown", (e) => {
    if (e.metaKey) return;  // the browser's own shortcuts
    if (["Shift", "Control", "Alt", "AltGraph", "CapsLock", "NumLock"].includes(e.key)) return;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    const ctrlLetter = e.ctrlKey && !e.altKey && e.key.length === 1 ? e.key.toLowerCase() : "";
    if (ctrlLetter === "v") return;  // with Shift too: the browser's paste as plain text
    copyKey = ctrlLetter === "c" && !e.shiftKey;
    if (copyKey) {
      copyAsked = true;
      setTimeout(() => { copyAsked = false; }, 0);
    } else {
      e.preventDefault();
    }
    push({ kind: 4, code: e.code, key: e.key, mods: mods });
    copyKey = false;
  });

  // The clipboard. The desktop copies while it takes Ctrl+C, which is at once unless it is
  // busy: the text then goes with the browser's copy event, or else (later, or no copy event
  // came) through the asynchronous clipboard, which a page has only where it is served from
  // https or this machine.
  function toClipboard(text) {
    if (!navigator.clipboard || !navigator.clipboard.writeText) {
      state.textContent = "This browser does not let the page write to the clipboard here.";
      return;
    }
    navigator.clipboard.writeText(text).catch(() => {
      state.textContent = "The browser did not let the page write to the clipboard.";
    });
  }
  function copy(text) {
    if (!copyKey) {
      toClipboard(text);
      return;
    }
    copyDue = text;
    setTimeout(() => {
      if (copyDue === null) return;
      toClipboard(copyDue);
      copyDue = null;
    }, 0);
  }
  // The browser's copy takes what the desktop copied for Ctrl+C; any other (the browser's
  // Edit menu, Cmd+C on a Mac) first has the desktop copy as Ctrl+C does.
  document.addEventListener("copy", (e) => {
    if (document.activeElement !== canvas || !started) return;
    e.preventDefault();
    if (!copyAsked) {
      copyKey = true;
      push({ kind: 4, code: "KeyC", key: "c", mods: 2 });
      copyKey = false;
    }
    copyAsked = false;
    if (copyDue === null) return;
    e.clipboardData.setData("text/plain", copyDue);
    copyDue = null;
  });
  // A paste typed into the tool in front; the program keeps the characters its key map knows,
  // at most 64 of them, so a longer text is cut here.
  const maxPaste = 65536;
  document.addEventListener("paste", (e) => {
    if (document.activeElement !== canvas || !started) return;
    e.preventDefault();
    const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
    if (text) push({ kind: 5, text: text.slice(0, maxPaste) });
  });

  // Something not to miss (the Clock's alarm): the tab's title says it until the person next
  // uses the page, and a notification does where the person let the page show them (the
  // button under the desktop asks).
  const pageTitle = document.title;
  let notice = null;
  let told = null;  // what the line under the desktop says of it, and what it said before
  function attention(what, text) {
    document.title = what + " " + text + " - " + pageTitle;
    const line = what + " " + text;
    if (told === null || state.textContent !== told.line) {
      told = { line: line, before: state.textContent };
    }
    told.line = line;
    state.textContent = line;
    if (!("Notification" in window) || Notification.permission !== "granted") return;
    try {
      if (notice) notice.close();
      notice = new Notification(what, { body: text, tag: "desktrio-" + what });
      notice.onclick = () => {
        window.focus();
        canvas.focus();
        calm();
      };
      desktrio.notices.push(what + " " + text);
    } catch (err) {
      // This browser shows notifications only through a service worker: the title tells.
    }
  }
  function calm() {
    if (document.title !== pageTitle) document.title = pageTitle;
    if (told !== null && state.textContent === told.line) state.textContent = told.before;
    told = null;
    if (notice) notice.close();
    notice = null;
  }
  window.addEventListener("keydown", calm, true);
  window.addEventListener("pointerdown", calm, true);
  const notify = document.getElementById("notify");
  function showNotify() {
    notify.hidden = !("Notification" in window) || Notification.permission !== "default";
  }
  notify.addEventListener("click", () => {
    Notification.requestPermission().then((p) => {
      showNotify();
      state.textContent = p === "granted" ? "The alarm will also show a notification."
                                          : "The alarm shows in the tab's title only.";
    });
    canvas.focus();
  });
  showNotify();

  // Leaving the page while files wait to print: the browser asks first, as quitting does.
  window.addEventListener("beforeunload", (e) => {
    if (!started || !desktrio.loses) return;
    e.preventDefault();
    e.returnValue = "";
  });

  // The bell: a short tone. Browsers allow sound only after the person has used the page,
  // which a bell always follows.
  function tone() {
    try {
      audio = audio || new (window.AudioContext || window.webkitAudioContext)();
      const osc = audio.createOscillator();
      const gain = audio.createGain();
      osc.type = "square";
      osc.frequency.value = 880;
      gain.gain.value = 0.08;
      osc.connect(gain).connect(audio.destination);
      osc.start();
      osc.stop(audio.currentTime + 0.12);
      desktrio.tones++;
    } catch (err) {
      // No audio on this page: the bell is silent.
    }
  }

  // Printer 0's panel: a sheet for each page, a form feed starting the next.
  function allPrinted() {
    const all = new Uint8Array(printedSize);
    let at = 0;
    for (const chunk of printed) {
      all.set(chunk, at);
      at += chunk.length;
    }
    return all;
  }
  function printedText() {
    return new TextDecoder("latin1").decode(allPrinted()).replace(/\r\n?/g, "\n");
  }
  // The panel takes only what came since it was last drawn, so that a long print costs each
  // byte once: the new bytes' text is added to the last sheet, and each form feed leaves the
  // sheet before it. A form feed at the very end starts no sheet until more text comes.
  let chunksShown = 0;
  let endedInCR = false;  // the text shown ended with a carriage return
  let feedDue = false;  // a form feed ended the text shown
  const latin1 = new TextDecoder("latin1");
  function newSheet() {
    const sheet = document.createElement("div");
    sheet.className = "page";
    sheet.appendChild(document.createTextNode(""));
    paper.appendChild(sheet);
    return sheet;
  }
  function showPaper() {
    paperDue = false;
    let text = "";
    for (; chunksShown < printed.length; chunksShown++) text += latin1.decode(printed[chunksShown]);
    if (text === "") return;
    if (endedInCR && text.startsWith("\n")) text = text.slice(1);  // a CR LF cut in two
    endedInCR = text.endsWith("\r");
    const parts = text.replace(/\r\n?/g, "\n").split("\f");
    let sheet = paper.lastElementChild || newSheet();
    parts.forEach((part, i) => {
      if (i > 0) {
        if (feedDue) sheet = newSheet();  // two form feeds: an empty sheet between
        feedDue = true;
      }
      if (part === "") return;
      if (feedDue) sheet = newSheet();
      feedDue = false;
      sheet.firstChild.appendData(part);
    });
    paper.scrollTop = paper.scrollHeight;
  }
  document.getElementById("download").addEventListener("click", () => {
    const url = URL.createObjectURL(new Blob([allPrinted()], { type: "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = "printer0.prn";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
    canvas.focus();
  });
  document.getElementById("print").addEventListener("click", () => {
    const frame = document.createElement("iframe");
    frame.style.display = "none";
    document.body.appendChild(frame);
    const doc = frame.contentDocument;
    doc.open();
    doc.write("<!DOCTYPE html><title>desktrio: printer 0</title><style>" +
              "pre { font: 11pt monospace; margin: 0; page-break-after: always; }</style>");
    doc.close();
    for (const text of printedText().split("\f")) {
      const pre = doc.createElement("pre");
      pre.textContent = text;
      doc.body.appendChild(pre);
    }
    frame.contentWindow.focus();
    frame.contentWindow.print();
    setTimeout(() => frame.remove(), 60000);
    canvas.focus();
  });

  // Files for drive C:, dropped on the page or chosen with the button. A name keeps the
  // characters a DOS path can hold; the others become '_'.
  const maxFileBytes = 16 * 1024 * 1024;
  function dosName(name) {
    const n = name.replace(/[^A-Za-z0-9._~!#$%&'()@^{}-]/g, "_").replace(/^\.+/, "_");
    return n.slice(0, 64) || "FILE";
  }
  function listDrive() {
    try {
      const names = Module.FS.readdir("/c").filter((n) => n !== "." && n !== "..");
      driveList.textContent = names.join("  ");
    } catch (err) {
      driveList.textContent = "";
    }
  }
  async function addFiles(files) {
    for (const file of files) {
      if (file.size > maxFileBytes) {
        state.textContent = file.name + " is too large for drive C: (16 MB at most)";
        continue;
      }
      const name = dosName(file.name);
      const bytes = new Uint8Array(await file.arrayBuffer());
      Module.FS.writeFile("/c/" + name, bytes);
      state.textContent = "C:\\" + name + " is on drive C: (File > Print File..., or Add Name...)";
    }
    listDrive();
    canvas.focus();
  }
  const input = document.getElementById("file-input");
  document.getElementById("add-files").addEventListener("click", () => input.click());
  input.addEventListener("change", () => {
    addFiles(Array.from(input.files));
    input.value = "";
  });
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    if (e.dataTransfer && e.dataTransfer.files.length) addFiles(Array.from(e.dataTransfer.files));
  });

  const desktrio = {
    wake: null,
    watch: false,  // set by a test: the program then keeps layout up to date
    layout: null,
    frames: 0,  // pictures shown
    tones: 0,  // bells sounded
    bells: 0,  // bells rung, sounded or not
    notices: [],  // the notifications shown
    loses: false,  // leaving now would lose files waiting to print
    takenText: "",  // the text of the event the program took last
    show(data, w, h, x, y, rw, rh) {
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
        fit();
      }
      ctx.putImageData(new ImageData(new Uint8ClampedArray(data), w, h), 0, 0, x, y, rw, rh);
      desktrio.frames++;
    },
    take() { return queue.shift(); },
    pending() { return queue.length > 0; },
    cursor(form, visible) {
      canvas.style.cursor = !visible ? "none" : form === 2 ? "wait" : "default";
    },
    keyPointer(on, x, y) {
      keyPointer = on ? { x: x, y: y } : null;
      placeMarker();
    },
    bell() {
      desktrio.bells++;
      tone();
    },
    copy: copy,
    attention: attention,
    leaving(loses) { desktrio.loses = loses; },
    printed(bytes) {
      printed.push(bytes);
      printedSize += bytes.length;
      if (!paperDue) {
        paperDue = true;
        requestAnimationFrame(showPaper);
      }
    },
    printedText: printedText,
    addFiles: addFiles,
    ended(code) {
      started = false;
      desktrio.loses = false;
      state.textContent = code === 0 ? "desktrio has ended. Reload the page to start again."
                                     : "desktrio stopped (status " + code + "). Reload the page.";
    },
  };

  // A browser fetches desktrio.wasm only from a server: opened straight from the disk the page
  // would say "Starting desktrio..." for ever, so it says how to open it instead.
  const servedOnly = "This page has to come from a web server: the browser loads desktrio.wasm " +
                     "only from one. In this folder run python3 -m http.server 8000 --bind " +
                     "127.0.0.1 and open http://127.0.0.1:8000/ instead.";
  if (location.protocol === "file:") state.textContent = servedOnly;

  return {
    desktrio: desktrio,
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort(what) {
      started = false;
      state.textContent = location.protocol === "file:" ? servedOnly
          : "desktrio could not start (" + what + "). Reload the page to try again.";
    },
    onRuntimeInitialized() {
      started = true;
      state.textContent = "Click the desktop to use it; keys go to it while it has the focus.";
      listDrive();
      canvas.focus();
    },
  };
})();
