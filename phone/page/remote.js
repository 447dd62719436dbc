// SPDX-License-Identifier: GPL-3.0-or-later
// The remote: the window's state as it is pushed, and the buttons that send its own requests.
"use strict";
(function () {
    const $ = function (id) { return document.getElementById(id); };
    const connection = $("connection");
    const go = $("go");
    let state = null;
    let source = null;
    let lastHeard = 0;

    function minutes(seconds) {
        const s = seconds % 60;
        return Math.floor(seconds / 60) + ":" + (s < 10 ? "0" : "") + s;
    }

    function setConnected(connected) {
        connection.textContent = connected ? "Connecté" : "Non connecté : reconnexion…";
        connection.className = connected ? "online" : "offline";
        if (!connected) {
            go.disabled = true;
            $("previous").disabled = true;
            $("next").disabled = true;
        }
    }

    function show(s) {
        state = s;
        go.textContent = s.playing ? "Stop" : "GO";
        go.className = s.playing ? "go playing" : "go";
        go.disabled = !(s.playing || s.canGo);
        go.setAttribute("aria-label", s.playing ? "Arrêter la musique" : "GO : lancer la musique");
        $("previous").disabled = !s.canPrevious;
        $("next").disabled = !s.canNext;
        $("heading").textContent = s.heading;
        $("label").textContent = s.label;
        $("item").textContent = s.item;
        $("left").textContent = s.leftS >= 0 ? "Reste " + minutes(s.leftS) : "";
        $("caption").textContent = s.caption;
        $("clock").textContent = s.clock;
        const plan = $("plan");
        plan.hidden = s.items.length === 0;
        $("planName").textContent = s.planName;
        const list = $("items");
        list.textContent = "";
        s.items.forEach(function (item, i) {
            const row = document.createElement("li");
            row.textContent = item.label;
            if (item.played)
                row.classList.add("played");
            if (i === s.current) {
                row.classList.add("current");
                row.setAttribute("aria-current", "true");
            } else if (i === s.standby) {
                row.classList.add("standby");
                row.setAttribute("aria-current", "step");
            }
            list.appendChild(row);
        });
        window.velmaroState = s;
        window.velmaroStateAt = Date.now();
    }

    function ask(action) {
        fetch("/api/action", {
            method: "POST",
            headers: { "Content-Type": "application/json" },
            body: JSON.stringify({ action: action }),
            credentials: "same-origin",
        }).then(function (response) {
            if (response.status === 401)
                location.replace("/");
        }).catch(function () { setConnected(false); });
    }

    function listen() {
        source = new EventSource("/api/events");
        source.onopen = function () { lastHeard = Date.now(); setConnected(true); };
        source.onmessage = function (event) {
            lastHeard = Date.now();
            setConnected(true);
            show(JSON.parse(event.data));
        };
        source.onerror = function () {
            setConnected(false);
            // Refused (the phone was forgotten) rather than cut: back to the pairing page.
            if (source.readyState === EventSource.CLOSED)
                setTimeout(function () { location.replace("/"); }, 1000);
        };
    }

    // The window sends a line at least every fifteen seconds; silence longer than that is a
    // connection that died without a word (Wi-Fi lost): start a new one.
    setInterval(function () {
        if (source && Date.now() - lastHeard > 40000) {
            source.close();
            setConnected(false);
            listen();
        }
    }, 5000);

    go.addEventListener("click", function () {
        if (state)
            ask(state.playing ? "stop" : "play");
    });
    $("previous").addEventListener("click", function () { ask("previous"); });
    $("next").addEventListener("click", function () { ask("next"); });
    listen();
})();
