import { PlaceholderScreen } from '../../screens/PlaceholderScreen';

export default function AssistantMarketplaceRoute() {
  return <PlaceholderScreen title="screens.marketplace" />;
}
