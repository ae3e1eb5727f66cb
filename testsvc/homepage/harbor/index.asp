<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>Harbor Audio - KORV Home</title>
<style>
body { font-family: "DejaVu Sans", sans-serif; font-size: 10pt; margin: 0; background: #f7f9fc; color: #1b2430; }
header { background: #1d4f91; padding: 10px 16px; }
main { display: flex; gap: 24px; padding: 16px; }
section { background: #fff; border: 1px solid #d5dde8; border-radius: 6px; padding: 12px 16px; }
h2 { font-size: 12pt; color: #1d4f91; margin: 0 0 8px; }
ul { margin: 0; padding-left: 18px; line-height: 1.7; }
a { color: #1d4f91; }
.refused { color: #7a7a7a; }
</style>
</head>
<body>
<header><img src="logo.svg" alt="Harbor Audio" width="220" height="60"></header>
<main>
<section>
<h2>Get started</h2>
<ul>
<li><a id="select" href="VEHICLE_SELECTION.INTERNAL">Select a vehicle</a></li>
<li><a id="update" href="AUTO_UPDATE.INTERNAL">Check for updates</a></li>
<li><a href="BrowseVehiclesAction.Execute">Browse all vehicles</a></li>
<li><a href="ViewDocumentsAction.Execute">Technical diagrams</a></li>
<li><a href="ViewProductsAction.Execute">Products</a></li>
<li><a href="ViewManufacturersAction.Execute">Industry directory</a></li>
<li><a href="CommunityAction.Execute">Installer forums</a></li>
<li><a href="InstallsAction.Execute">My installs</a></li>
<li><a href="SolversAction.Execute">Installer toolbox</a></li>
<li><a href="HomePageAction.Execute">Back to this page</a></li>
</ul>
</section>
<section>
<h2>Help</h2>
<ul>
<li><a href="HelpAction.Execute">KORV help</a></li>
<li><a href="AboutAction.Execute">About KORV</a></li>
<li><a href="ParloAction.Execute">Live chat</a></li>
<li><a href="UpdatesAction.Execute">Updates</a></li>
<li class="refused"><a id="refused" href="ExitAction.Execute">Close KORV (not offered to pages)</a></li>
<li class="refused"><a href="SPECIALS.INTERNAL">This week's specials (coming soon)</a></li>
</ul>
</section>
<section>
<h2>Today at the shop</h2>
<img src="install-bay.svg" alt="Install bay" width="160" height="100">
<p>Remote starter installs: 3<br>Audio installs: 2</p>
</section>
</main>
</body>
</html>
