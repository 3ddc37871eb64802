import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { RouterProvider } from 'react-router-dom';
import { createAppRouter } from './router/app-router';
import { resolveAddress } from './router/route-files';
import { prepareFirstFrame } from './lib/first-frame';
import { setAppNavigator } from './model/notifications/notification-target';
import { installSignedInServices } from './model/session/signed-in-services';
// Registers the translation instance before any screen asks for a text.
import './lib/i18n';
import './ui/tokens.css';
import './styles.css';

// Theme, language and fonts first: the first frame waits for them, and they load while the rest starts.
void prepareFirstFrame();

// The host may open the page as "/index.html", "/chat/index.html" or "/(main)/chat/index";
// rewrite that to the address the router knows before the router reads the location.
const { pathname, search, hash } = window.location;
const address = resolveAddress(pathname);
if (address !== pathname) window.history.replaceState(window.history.state, '', address + search + hash);

const container = document.getElementById('root');
if (!container) throw new Error('index.html has no #root element');

const router = createAppRouter();
setAppNavigator((address) => void router.navigate(address));
// Loaded once the first screen is drawn (its mount point asks for them), not before it: a
// sign-in form needs none of it.
installSignedInServices(() => import('./model/live/live-services').then((module) => module.installLiveServices()));

createRoot(container).render(
  <StrictMode>
    <RouterProvider router={router} />
  </StrictMode>,
);
