// Screens translate through react-i18next, which needs the client's i18n instance registered.
import '@/lib/i18n';
import { setFormatWorker } from '@/ui/markdown/format-queue';
import { FAKE_WORKER_BUDGET_MS, FakeFormatWorker } from './fake-format-worker';

// Message texts too long to format on the page go to a worker, which test pages do not have.
setFormatWorker(() => new FakeFormatWorker(), FAKE_WORKER_BUDGET_MS);
