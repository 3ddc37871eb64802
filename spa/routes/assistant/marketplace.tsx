import { MarketplaceScreen } from '@/screens/assistants/MarketplaceScreen';
import { RequireSession } from '@/screens/RequireSession';

export default function AssistantMarketplaceRoute() {
  return (
    <RequireSession>
      <MarketplaceScreen />
    </RequireSession>
  );
}
