// SPDX-License-Identifier: GPL-3.0-or-later
// Trades the secret of the scanned address, once, for this phone's session.
"use strict";
(function () {
    const message = document.getElementById("message");
    const secret = location.hash.slice(1);
    const forgotten = location.search === "?oublie"; // sent back here by the remote's page
    // The secret leaves the address bar and the history at once.
    history.replaceState(null, "", "/");
    if (forgotten) {
        message.textContent = "Ce téléphone n'est plus appairé : scannez à nouveau le code affiché "
            + "dans la fenêtre « Télécommande par téléphone » de Velmaro.";
        return;
    }
    if (!/^[0-9a-f]{32}$/.test(secret))
        return;
    message.textContent = "Appairage…";
    fetch("/api/pair", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ secret: secret }),
        credentials: "same-origin",
    }).then(function (response) {
        if (response.ok)
            location.replace("/");
        else if (response.status === 429)
            message.textContent = "Trop d'essais : attendez une minute, puis scannez à nouveau le code.";
        else
            message.textContent = "Ce code a déjà servi : scannez le code que Velmaro affiche maintenant.";
    }).catch(function () {
        message.textContent = "Velmaro ne répond pas : le téléphone est-il sur le même réseau Wi-Fi ?";
    });
})();
