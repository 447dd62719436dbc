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

    // "online", "offline" (reconnecting by itself) or "closed" (Velmaro said it closes; the page
    // still reconnects by itself once it is back).
    function setConnection(how) {
        if (how === "offline" && connection.className === "closed")
            return;
        connection.textContent = how === "online" ? "Connecté"
            : how === "closed" ? "Non connecté : Velmaro est fermé ou sa télécommande arrêtée."
            : "Non connecté : reconnexion…";
        connection.className = how;
        if (how !== "online") {
            go.disabled = true;
            $("previous").disabled = true;
            $("next").disabled = true;
            $("slower").disabled = true;
            $("faster").disabled = true;
        }
    }

    function heard() {
        lastHeard = Date.now();
        window.velmaroHeardAt = lastHeard;
    }

    // Velmaro no longer knows this phone (forgotten, or it started again): back to the pairing
    // page, which asks for the code again.
    function forgotten() {
        if (source)
            source.close();
        location.replace("/?oublie");
    }

    function show(s) {
        state = s;
        go.textContent = s.playing ? "Stop" : "GO";
        go.className = s.playing ? "go playing" : "go";
        go.disabled = !(s.playing || s.canGo);
        go.setAttribute("aria-label", s.playing ? "Arrêter la musique" : "GO : lancer la musique");
        $("previous").disabled = !s.canPrevious;
        $("next").disabled = !s.canNext;
        $("slower").disabled = s.tempo <= 75;
        $("faster").disabled = s.tempo >= 125;
        $("tempo").textContent = "Tempo " + s.tempo + " %";
        $("heading").textContent = s.heading;
        $("label").textContent = s.label;
        $("item").textContent = s.item;
        let left = s.leftS >= 0 ? "Reste " + minutes(s.leftS) : "";
        if (s.waitS >= 0)
            left = "Suivant dans " + s.waitS + " s";
        if (s.pass > 0)
            left += " — répétition " + s.pass + (s.passes > 0 ? "/" + s.passes : "");
        $("left").textContent = left;
        $("caption").textContent = s.caption;
        $("clock").textContent = s.clock;
        $("count").textContent = s.count;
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
                forgotten();
        }).catch(function () { setConnection("offline"); });
    }

    // The stream was refused rather than cut: a forgotten phone, or a refusal that passes.
    function recheck() {
        fetch("/remote.js", { method: "HEAD", credentials: "same-origin", cache: "no-store" })
            .then(function (response) {
                if (response.status === 401)
                    forgotten();
                else
                    setTimeout(listen, 2000);
            }).catch(function () { setTimeout(recheck, 2000); });
    }

    function listen() {
        source = new EventSource("/api/events");
        source.onopen = function () { heard(); setConnection("online"); };
        source.onmessage = function (event) {
            heard();
            setConnection("online");
            show(JSON.parse(event.data));
        };
        // Every fifteen seconds when nothing else is said.
        source.addEventListener("alive", heard);
        source.addEventListener("forgotten", forgotten);
        source.addEventListener("closing", function () { setConnection("closed"); });
        source.onerror = function () {
            setConnection("offline");
            if (source.readyState === EventSource.CLOSED)
                recheck();
        };
    }

    // Silence longer than the keep-alive's is a connection that died without a word (Wi-Fi
    // lost): start a new one.
    setInterval(function () {
        if (source && source.readyState !== EventSource.CLOSED && Date.now() - lastHeard > 40000) {
            source.close();
            setConnection("offline");
            listen();
        }
    }, 5000);

    go.addEventListener("click", function () {
        if (state)
            ask(state.playing ? "stop" : "play");
    });
    $("previous").addEventListener("click", function () { ask("previous"); });
    $("next").addEventListener("click", function () { ask("next"); });
    $("slower").addEventListener("click", function () { ask("slower"); });
    $("faster").addEventListener("click", function () { ask("faster"); });
    listen();
})();
